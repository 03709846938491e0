#include "core/DesignKit/ui/PopoverOrSheet.h"

#include <functional>

#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/PopoverFrame.h"
#include "core/DesignKit/ui/SheetHost.h"

namespace quillmar {

namespace {

// Whatever the anchor's place, the whole popover stays on the screen (its top-left corner first when
// it is larger than the screen).
QPoint clamped(QPoint position, const QSize& size, const QRect& screen)
{
    position.setX(qMax(screen.left(), qMin(position.x(), screen.right() + 1 - size.width())));
    position.setY(qMax(screen.top(), qMin(position.y(), screen.bottom() + 1 - size.height())));
    return position;
}

// Keeps a popover where its rule puts it as its size changes: when the frame is polished on first
// show, or when its content grows (a message appearing under a field).
class PopoverPlacement : public QObject {
public:
    PopoverPlacement(QWidget* popover, std::function<void()> place)
        : QObject(popover)
        , m_place(std::move(place))
    {
        popover->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            m_place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_place;
};

} // namespace

QWidget* PopoverOrSheet::present(QWidget* anchor, QWidget* content, bool inMainApplication, NotificationCenter& center,
    Clock& clock, Attachment attachment)
{
    if (presentationFor(inMainApplication) == Presentation::sheet) {
        auto* sheet = new SheetHost(anchor->window(), content, QSize(static_cast<int>(Sizing::minPopoverWidth), 0),
            center, clock, nullptr, SheetHost::Height::content);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        return sheet;
    }
    auto* popover = new PopoverFrame(anchor);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popover);
    content->setParent(popover);
    layout->addWidget(content);
    popover->setMinimumWidth(static_cast<int>(Sizing::minPopoverWidth));
    popover->setMaximumWidth(static_cast<int>(Sizing::maxPopoverWidth));
    popover->ensurePolished();
    popover->adjustSize();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QRect screen = anchor->window()->screen()->availableGeometry();
    // A popover under a control stays within the window the control is in where it fits there: over
    // a sheet it would otherwise hang past the sheet's edge, over the window beneath.
    const QRect window = anchor->window()->geometry() & screen;
    const Qt::LayoutDirection direction = anchor->layoutDirection();
    auto place = [popover, attachment, anchorRect, screen, window, direction] {
        const QSize size = popover->size();
        if (attachment == Attachment::aboveLeadingPoint) {
            const QPoint point = leadingPoint(anchorRect, direction);
            const QPoint position = leadingPointPosition(anchorRect, direction, size, screen);
            // The arrow points down at the point from above it, or up from under it.
            const bool above = position.y() + size.height() <= point.y();
            popover->place(position, above ? PopoverFrame::ArrowEdge::bottom : PopoverFrame::ArrowEdge::top, point);
            return;
        }
        const bool fitsWindow = window.width() >= size.width() && window.height() >= size.height();
        const QPoint position = popoverPosition(anchorRect, size, fitsWindow ? window : screen);
        const int middle = anchorRect.left() + anchorRect.width() / 2;
        if (position.y() + size.height() <= anchorRect.top()) {
            popover->place(position, PopoverFrame::ArrowEdge::bottom, QPoint(middle, anchorRect.top()));
        } else {
            popover->place(position, PopoverFrame::ArrowEdge::top, QPoint(middle, anchorRect.bottom() + 1));
        }
    };
    place();
    new PopoverPlacement(popover, std::move(place));
    popover->show();
    return popover;
}

QPoint PopoverOrSheet::popoverPosition(const QRect& anchor, const QSize& size, const QRect& screen)
{
    // Under the control, its top edge at the control's bottom, centred on it; else above it; else
    // centred on the part of the control that is on the screen.
    QPoint position(anchor.left() + anchor.width() / 2 - size.width() / 2, anchor.bottom() + 1);
    if (position.y() + size.height() > screen.bottom() + 1) {
        position.setY(anchor.top() - size.height());
        if (position.y() < screen.top()) {
            const QRect onScreen = anchor.intersected(screen);
            const QRect middle = onScreen.isEmpty() ? screen : onScreen;
            position = QPoint(middle.left() + middle.width() / 2 - size.width() / 2,
                middle.top() + middle.height() / 2 - size.height() / 2);
        }
    }
    return clamped(position, size, screen);
}

QPoint PopoverOrSheet::leadingPoint(const QRect& anchor, Qt::LayoutDirection direction)
{
    return QPoint(
        direction == Qt::RightToLeft ? anchor.right() + 1 : anchor.left(), anchor.top() + anchor.height() / 2);
}

QPoint PopoverOrSheet::leadingPointPosition(
    const QRect& anchor, Qt::LayoutDirection direction, const QSize& size, const QRect& screen)
{
    const QPoint leading = leadingPoint(anchor, direction);
    // The bottom edge on the point; under it when the screen ends above.
    QPoint position(leading.x() - size.width() / 2, leading.y() - size.height());
    if (position.y() < screen.top()) {
        position.setY(leading.y());
    }
    return clamped(position, size, screen);
}

} // namespace quillmar
