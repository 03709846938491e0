#include "app/Sharing/ui/VaultUserListView.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Sharing/SharePasswordWithVaultUserViewModel.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "app/Sharing/ui/SelectUserListRowView.h"
#include "core/DesignKit/ColorName.h"

namespace quillmar {

VaultUserListView::VaultUserListView(std::shared_ptr<SharePasswordWithVaultUserViewModel> viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("vaultUserList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void VaultUserListView::refresh()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The rows are made anew: a row that had the keyboard focus hands it to its successor, so ticking
    // people one after another with Space, or choosing their permissions, stays in the list.
    QString focusedUser;
    QString focusedPart;
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        for (QWidget* widget = focus; widget && widget != this; widget = widget->parentWidget()) {
            if (widget->objectName() == u"vaultUserRow") {
                focusedUser = widget->property("userId").toString();
            } else if (widget->parentWidget() && widget->parentWidget()->objectName() == u"vaultUserRow") {
                focusedPart = widget->objectName();
            }
        }
    }
    QList<QWidget*> oldRows;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            oldRows.append(widget);
        }
        delete item;
    }
    const std::shared_ptr<SharePasswordWithVaultUserViewModel> model = m_viewModel;
    // Rows made anew would join the end of the window's tab chain: they are put back in the list's
    // place, after the control before it (the list itself takes no focus), each person's tick and then
    // the person's menu.
    QWidget* previous = previousInFocusChain();
    while (previous != this && (previous->focusPolicy() == Qt::NoFocus || isAncestorOf(previous))) {
        previous = previous->previousInFocusChain();
    }
    for (const VaultUser& recipient : m_viewModel->shownRecipients()) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("vaultUserRow"));
        row->setAccessibleName(recipient.name());
        row->setProperty("userId", recipient.userId().uuidString());
        auto* select = new QPushButton(row);
        select->setObjectName(QStringLiteral("selectButton"));
        select->setFlat(true);
        auto* content = new QHBoxLayout(select);
        content->setContentsMargins(4, 2, 4, 2);
        content->addWidget(new SelectUserListRowView(
            recipient.name(), recipient.email(), m_viewModel->selectedRecipientIds().contains(recipient.userId())));
        // A button sizes itself by its own text, not by the rows laid inside it: it is made as tall as
        // both lines with their margins, or the second line's descenders are cut off.
        select->setMinimumHeight(std::max(40, content->totalSizeHint().height()));
        auto* menu = new PermissionLevelMenu(recipient.permission(), false, row);
        menu->setText(recipient.permission().description());
        menu->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
        const UserId id = recipient.userId();
        // The model's change rebuilds this list: the click finishes first.
        connect(select, &QPushButton::clicked, this,
            [model, id] { QTimer::singleShot(0, [model, id] { model->toggleSelection(id); }); });
        connect(menu, &PermissionLevelMenu::permissionChanged, this, [model, id](VaultUser::PermissionOptions value) {
            QTimer::singleShot(0, [model, id, value] { model->setRecipientPermission(id, value); });
        });
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(select, 1);
        rowLayout->addWidget(menu);
        layout->addWidget(row);
        // At once rather than on the layout's next turn: the keyboard's next Tab may already be
        // waiting, and a row not yet shown would be passed over.
        row->show();
        if (previous != this) {
            setTabOrder(previous, select);
        }
        setTabOrder(select, menu);
        previous = menu;
        if (!focusedUser.isEmpty() && recipient.userId().uuidString() == focusedUser) {
            if (QWidget* part = row->findChild<QWidget*>(focusedPart, Qt::FindDirectChildrenOnly)) {
                part->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    // The rows stack from the top, however tall the list is.
    layout->addStretch(1);
    for (QWidget* widget : oldRows) {
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace quillmar
