#pragma once

#include <QPointer>
#include <QWidget>

namespace quillmar {

class Clock;
class NotificationCenter;

// Shows content beside what asked for it: a popover in the main application (between the narrowest
// and widest popover width), and a content-height sheet in the hosts that fill credentials or answer
// passkey requests. Callers pass `AppContext::isMain()`. A popover stays whole on the screen's free
// area, and its arrow points at what it belongs to.
class PopoverOrSheet {
public:
    enum class Presentation { popover, sheet };

    // Where a popover attaches to its anchor.
    enum class Attachment {
        // Under the control, centred on it; above it when there is no room under it, and over its
        // middle when there is room on neither side. Within the control's window where it fits
        // there, else within the screen.
        underControl,
        // Above the leading point of the content (the middle of its leading edge), centred on that
        // point with the popover's bottom edge on it; under the point when there is no room above.
        // For a prompt about a whole pane: it opens where the pane begins, not past its far edge.
        aboveLeadingPoint,
    };

    static Presentation presentationFor(bool inMainApplication)
    {
        return inMainApplication ? Presentation::popover : Presentation::sheet;
    }

    // Shows `content` (which it takes) and returns the popover or sheet window, deleted on close.
    static QWidget* present(QWidget* anchor, QWidget* content, bool inMainApplication, NotificationCenter& center,
        Clock& clock, Attachment attachment = Attachment::underControl);

    // The top-left corner, in screen coordinates, of a popover of `size` for an anchor that covers
    // `anchor` on a screen whose free area is `screen`.
    static QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& screen);
    // The middle of the leading edge of `anchor`, for its layout `direction`.
    static QPoint leadingPoint(const QRect& anchor, Qt::LayoutDirection direction);
    // The same for a popover above the leading point of `anchor`, for its layout `direction`.
    static QPoint leadingPointPosition(
        const QRect& anchor, Qt::LayoutDirection direction, const QSize& size, const QRect& screen);
};

} // namespace quillmar
