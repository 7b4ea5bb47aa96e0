// The widgets that draw the controls of a template: push buttons, edit
// fields, static texts, icons and filled rectangles.
#pragma once

#include <QString>
#include <QWidget>

#include <string_view>

#include "platform/desktop/dialog_units.h"
#include "resources/dialog_templates.h"

// A control's widget, a child of `window`, at the template's position and
// size in pixels (an icon keeps its own size, as icon controls did).
QWidget* MakeControlWidget(const ControlTemplate& control, QWidget* window, BaseUnits units);

// Shows a control's text in its widget (nothing for icons and rectangles).
void SetControlText(QWidget* widget, const QString& text);

// The program's 8-bit strings are shown and taken as UTF-8.
QString ToQString(std::string_view text);
std::string ToModelString(const QString& text);
