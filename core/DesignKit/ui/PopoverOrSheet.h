#pragma once

#include <QPointer>
#include <QWidget>

namespace quillmar {

class Clock;
class NotificationCenter;

// Shows content beside the control that asked for it: a popover under the control in the main
// application (between the narrowest and widest popover width), and a content-height sheet in the
// hosts that fill credentials or answer passkey requests. Callers pass `AppContext::isMain()`.
// A popover stays inside the screen of the anchor's window: above the control when there is no room
// under it, and over the control's middle when there is room on neither side (a tall control, such
// as a whole pane).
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

    // The top-left corner, in screen coordinates, of a popover of `size` for an anchor that covers
    // `anchor` on a screen whose free area is `screen`.
    static QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& screen);
};

} // namespace quillmar
