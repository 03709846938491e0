#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace quillmar::safari::PopoverLook {

// The popover's screens are drawn on a light surface whatever the desktop's theme: the key tiles' black
// and light grey texts and the battery gauge's white well are fixed colours that only read on it.
QPalette palette();
// Symbols on the popover (arrows, close, settings, add), from the application's own set.
QColor symbolTint();
// A symbol `side` points square, drawn in `symbolTint()`, and greyed when its button is disabled.
QIcon symbolIcon(const QString& name, int side);

} // namespace quillmar::safari::PopoverLook
