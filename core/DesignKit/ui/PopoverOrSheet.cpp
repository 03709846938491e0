#include "core/DesignKit/ui/PopoverOrSheet.h"

#include <QFrame>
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
    // Under the control, its arrow edge at the control's bottom, centred on it.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    popover->move(below.x() - popover->width() / 2, below.y());
    popover->show();
    return popover;
}

} // namespace quillmar
