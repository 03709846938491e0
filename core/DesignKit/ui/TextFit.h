#pragma once

#include <QStringList>

class QWidget;

namespace quillmar {

// A check of the screens' layout, which the tests and the design kit's gallery run: the labels and
// buttons shown under `root` whose text needs more room than they give it, across or down
// (word-wrapped where the label wraps), one line each naming the widget, its text, the room it needs
// and the room it has. A text a screen shortens itself ("…") is measured as shortened, so it fits; a
// label whose property "elides" is true lets the painter cut its text and is left out.
QStringList textThatDoesNotFit(const QWidget* root);

// The same over every window shown.
QStringList textThatDoesNotFitOnScreen();

} // namespace quillmar
