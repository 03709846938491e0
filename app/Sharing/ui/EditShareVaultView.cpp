#include "app/Sharing/ui/EditShareVaultView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/Sharing/EditShareVaultViewModel.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

EditShareVaultView::EditShareVaultView(const VaultUser& vaultUser, std::shared_ptr<User> user,
    std::shared_ptr<VaultObject> vaultObject, QWidget* parent, SharingServices services)
    : QWidget(parent)
    , m_vaultUser(vaultUser)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
    , m_viewModel(std::make_shared<EditShareVaultViewModel>(m_user, vaultUser, std::move(services)))
    , m_menu(new PermissionLevelMenu(vaultUser.permission(), true, this))
{
    setObjectName(QStringLiteral("sharedWithRow"));
    const QString name = m_vaultUser.name().isEmpty() ? m_vaultUser.email() : m_vaultUser.name();
    setFocusPolicy(Qt::TabFocus);

    // The person by name only, as the service gave it; the e-mail address stands in for a missing name.
    auto* nameLabel = new QLabel(name, this);
    nameLabel->setObjectName(QStringLiteral("recipientName"));
    nameLabel->setTextFormat(Qt::PlainText);
    m_menu->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(nameLabel, 1);
    layout->addWidget(m_menu);

    connect(m_menu, &PermissionLevelMenu::permissionChanged, this, &EditShareVaultView::permissionChosen);
    connect(m_viewModel.get(), &EditShareVaultViewModel::recipientChanged, this, &EditShareVaultView::refresh);
    connect(m_viewModel.get(), &EditShareVaultViewModel::permissionChanged, this, &EditShareVaultView::refresh);
    refresh();
}

void EditShareVaultView::refresh()
{
    // The label is what the service accepted; the menu's value is the latest choice.
    const QString permission = m_viewModel->recipient().permission().description();
    m_menu->setText(permission);
    m_menu->setPermission(m_viewModel->permission());
    const QString name = m_vaultUser.name().isEmpty() ? m_vaultUser.email() : m_vaultUser.name();
    setAccessibleName(name + QStringLiteral(", ") + permission);
}

void EditShareVaultView::permissionChosen(VaultUser::PermissionOptions permission)
{
    m_viewModel->setPermission(permission);
    if (permission == VaultUser::PermissionOptions::dunked) {
        askToStopSharing();
        return;
    }
    m_viewModel->updatePermission(m_vaultObject);
}

void EditShareVaultView::askToStopSharing()
{
    auto* box = new QMessageBox(QMessageBox::Warning, QString(),
        tr("Are you sure you want to stop sharing this password with ") + m_viewModel->recipient().name() + u'?',
        QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("stopSharingConfirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* stop = box->addButton(tr("Stop Sharing"), QMessageBox::DestructiveRole);
    stop->setObjectName(QStringLiteral("stopSharing"));
    // The one action of the dialog is the dangerous one, and looks it.
    stop->setStyleSheet(ButtonStyleSheet::primary(ButtonRole::destructive));
    // Return and the first focus stay on the side that keeps the share; stopping it takes a deliberate
    // click (or Tab and Space).
    stop->setAutoDefault(false);
    auto* keep = qobject_cast<QPushButton*>(box->button(QMessageBox::Cancel));
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    m_confirmation = box;
    const std::shared_ptr<EditShareVaultViewModel> model = m_viewModel;
    const std::shared_ptr<VaultObject> item = m_vaultObject;
    connect(box, &QMessageBox::finished, this, [box, stop, model, item] {
        if (box->clickedButton() == stop) {
            runDetached(model->stopSharing(item), QMLogger::generic(), QStringLiteral("Stop sharing"));
        } else {
            model->cancelRemoval();
        }
    });
    box->open();
}

} // namespace quillmar
