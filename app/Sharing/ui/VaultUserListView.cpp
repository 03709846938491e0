#include "app/Sharing/ui/VaultUserListView.h"

#include <algorithm>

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
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const std::shared_ptr<SharePasswordWithVaultUserViewModel> model = m_viewModel;
    for (const VaultUser& recipient : m_viewModel->shownRecipients()) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("vaultUserRow"));
        row->setAccessibleName(recipient.name());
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
    }
    // The rows stack from the top, however tall the list is.
    layout->addStretch(1);
}

} // namespace quillmar
