#pragma once

#include <QString>

namespace quillmar::safari {

class QMExtensionManager;

// What the popover's buttons and appearances do outside the popover.
namespace PopoverActions {

// Asks the application to bring its screen `page` forward; dropped without a link.
void openApp(QMExtensionManager& manager, const QString& page);
// The popover appeared, or went away: work held back while it is open runs once it closes.
void popupShown(QMExtensionManager& manager);
void popupHidden(QMExtensionManager& manager);

} // namespace PopoverActions

} // namespace quillmar::safari
