#pragma once

#include <QColor>

class QFrame;
class QWidget;

namespace quillmar {

// Colours `widget`'s text, and the stroke of a plain line, through its palette. A style sheet would
// do the same, but it puts the widget under Qt's style-sheet style, which is far slower to polish,
// measure and paint: these widgets are made each time an item is shown or edited.
void setTextColor(QWidget* widget, const QColor& color);

// A thin horizontal line in the separator colour, between the rows of a card.
QFrame* makeDivider(QWidget* parent = nullptr);

} // namespace quillmar
