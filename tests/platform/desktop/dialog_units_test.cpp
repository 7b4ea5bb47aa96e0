// Dialog units to pixels, and the fonts the templates are measured in.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QWidget>

#include "platform/desktop/control_widgets.h"
#include "platform/desktop/dialog_units.h"
#include "platform/desktop/push_button_style.h"
#include "platform/desktop/template_font.h"
#include "resources/dialog_templates.h"

namespace {

TEST(DialogUnits, RoundHalfAwayFromZero) {
  EXPECT_EQ(ScaleRounded(49, 6, 4), 74);  // 73.5
  EXPECT_EQ(ScaleRounded(15, 12, 8), 23);  // 22.5
  EXPECT_EQ(ScaleRounded(14, 12, 8), 21);
  EXPECT_EQ(ScaleRounded(-49, 6, 4), -74);
  EXPECT_EQ(ScaleRounded(0, 6, 4), 0);
}

TEST(DialogUnits, PositionAndSizeAreConvertedEachOnItsOwn) {
  BaseUnits units{6, 12};
  EXPECT_EQ(ToPixels(DialogRect{49, 14, 49, 15}, units), QRect(74, 21, 74, 23));
  EXPECT_EQ(ToPixels(QPoint(180, 342), units), QPoint(270, 513));
  EXPECT_EQ(ToDialogUnits(QPoint(270, 513), units), QPoint(180, 342));
}

TEST(DialogUnits, BaseUnitsAreTheRoundedLetterAverageAndTheHeight) {
  QFont font("Arial");
  font.setPixelSize(11);
  QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  BaseUnits units = BaseUnitsOf(font);
  EXPECT_EQ(units.x, (letters / 26 + 1) / 2);
  EXPECT_EQ(units.y, metrics.height());
}

TEST(TemplateFont, TheMainWindowGetsEightPointArialAsLiberationSans) {
  QFont font = TemplateFont(*FindDialogTemplate("QLKShell"));
  EXPECT_EQ(font.pixelSize(), 11);  // 8 points at 96 dpi
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
  EXPECT_EQ(BaseUnitsOf(font), (BaseUnits{6, 12}));
}

TEST(TemplateFont, TemplatesWithoutAFontGetTheSystemFont) {
  EXPECT_EQ(TemplateFont(*FindDialogTemplate("About")), SystemFont());
  EXPECT_EQ(TemplateFont(*FindDialogTemplate("Config")), SystemFont());
  EXPECT_EQ(BaseUnitsOf(SystemFont()), (BaseUnits{7, 14}));
}

// Every text of every template fits its control on one line in the font the
// template is drawn in.
TEST(TemplateFont, EveryStaticTextFitsItsControl) {
  for (const DialogTemplate* dialog : DialogTemplates()) {
    QFont font = TemplateFont(*dialog);
    BaseUnits units = BaseUnitsOf(font);
    QFontMetrics metrics(font);
    for (const ControlTemplate& control : dialog->controls) {
      if (control.control_class != ControlClass::Static || (control.style & SS_TYPEMASK) != SS_LEFT) continue;
      int width = ToPixels(DialogRect{0, 0, control.width, control.height}, units).width();
      EXPECT_LE(metrics.horizontalAdvance(ToQString(control.text)), width) << control.text;
    }
  }
}

// Every push button's caption fits the room its style leaves for it, and a
// caption's leading blank keeps its first glyph clear of the outline and
// the bevel. The desktop tests run this at several scale factors.
TEST(TemplateFont, EveryPushButtonCaptionFitsWithItsLeadingBlank) {
  for (const DialogTemplate* dialog : DialogTemplates()) {
    QWidget window;
    QFont font = TemplateFont(*dialog);
    window.setFont(font);
    BaseUnits units = BaseUnitsOf(font);
    QFontMetrics metrics(font);
    for (const ControlTemplate& control : dialog->controls) {
      if (control.control_class != ControlClass::Button) continue;
      SCOPED_TRACE(control.text);
      auto* button = qobject_cast<QPushButton*>(MakeControlWidget(control, &window, units));
      ASSERT_NE(button, nullptr);
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      QString shown = button->text().remove('&');
      int width = metrics.horizontalAdvance(shown);
      EXPECT_LE(width, room.width()) << "in a button of " << button->width();
      if (shown.startsWith(' ')) {
        int first_glyph = room.left() + (room.width() - width) / 2 + metrics.horizontalAdvance(' ');
        EXPECT_GE(first_glyph, PushButtonStyle::kFrameWidth + 1);
      }
    }
  }
}

}  // namespace
