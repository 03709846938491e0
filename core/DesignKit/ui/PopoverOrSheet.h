#pragma once

#include <QPointer>
#include <QWidget>

namespace quillmar {

class Clock;
class NotificationCenter;

// Shows content beside the control that asked for it: a popover under the control in the main
// application (between the narrowest and widest popover width), and a content-height sheet in the
// hosts that fill credentials or answer passkey requests. Callers pass `AppContext::isMain()`.
class PopoverOrSheet {
public:
    enum class Presentation { popover, sheet };

    static Presentation presentationFor(bool inMainApplication)
    {
        return inMainApplication ? Presentation::popover : Presentation::sheet;
    }

    // Shows `content` (which it takes) and returns the popover or sheet window, deleted on close.
    static QWidget* present(
        QWidget* anchor, QWidget* content, bool inMainApplication, NotificationCenter& center, Clock& clock);
};

} // namespace quillmar
