#include "core/DesignKit/ui/PopoverOrSheet.h"

#include <QFrame>
#include <QScreen>
#include <QVBoxLayout>

#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/SheetHost.h"

namespace quillmar {

QWidget* PopoverOrSheet::present(
    QWidget* anchor, QWidget* content, bool inMainApplication, NotificationCenter& center, Clock& clock)
{
    if (presentationFor(inMainApplication) == Presentation::sheet) {
        auto* sheet = new SheetHost(anchor->window(), content, QSize(static_cast<int>(Sizing::minPopoverWidth), 0),
            center, clock, nullptr, SheetHost::Height::content);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        return sheet;
    }
    auto* popover = new QFrame(anchor, Qt::Popup);
    popover->setObjectName(QStringLiteral("popover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popover);
    content->setParent(popover);
    layout->addWidget(content);
    popover->setMinimumWidth(static_cast<int>(Sizing::minPopoverWidth));
    popover->setMaximumWidth(static_cast<int>(Sizing::maxPopoverWidth));
    popover->adjustSize();
    popover->move(popoverPosition(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), popover->size(),
        anchor->window()->screen()->availableGeometry()));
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
    // Whatever the control's place, the whole popover stays on the screen (its top-left corner first
    // when it is larger than the screen).
    position.setX(qMax(screen.left(), qMin(position.x(), screen.right() + 1 - size.width())));
    position.setY(qMax(screen.top(), qMin(position.y(), screen.bottom() + 1 - size.height())));
    return position;
}

} // namespace quillmar
