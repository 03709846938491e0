#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace quillmar::safari::PopoverLook {

// The popover's screens are drawn on a light surface whatever the desktop's theme: the key tiles' black
// and light grey texts and the battery gauge's white well are fixed colours that only read on it.
QPalette palette();
// The keyboard focus on the popover's buttons: a deep blue, 11:1 on the surface and 4.6:1 against the
// framed button's own light frame (the application's focus ring, in its accent, reads at 2.6:1 here).
QColor focusColour();
// Symbols on the popover (arrows, close, settings, add), from the application's own set.
QColor symbolTint();
// A symbol `side` points square, drawn in `symbolTint()`, and greyed when its button is disabled.
QIcon symbolIcon(const QString& name, int side);

} // namespace quillmar::safari::PopoverLook
