// Push buttons drawn as the original platform drew them: a one-pixel black
// outline with its corners left out (two pixels for the button that Enter
// presses), a one-pixel bevel inside it, and the caption centred on the
// whole button and drawn over the bevel, so that a caption as wide as its
// button (" Quillmark Help" in the main window) keeps its leading blank and
// no glyph is cut. The button with the keyboard focus shows a dotted
// rectangle around its caption, whether the focus came by key or by click.
#pragma once

#include <QProxyStyle>

class PushButtonStyle : public QProxyStyle {
 public:
  // Outline and bevel, in pixels, on each side of a button that Enter does
  // not press; the caption's leading blank covers them.
  static constexpr int kFrameWidth = 2;

  PushButtonStyle();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override;
};

// The one instance, owned by the application; push buttons are given it.
PushButtonStyle* ThePushButtonStyle();
