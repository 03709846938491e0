#include "app/Sharing/ui/EditShareVaultView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

EditShareVaultView::EditShareVaultView(
    const VaultUser& vaultUser, std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent)
    : QWidget(parent)
    , m_vaultUser(vaultUser)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
{
    setObjectName(QStringLiteral("sharedWithRow"));
    const QString name = m_vaultUser.name().isEmpty() ? m_vaultUser.email() : m_vaultUser.name();
    const QString permission = m_vaultUser.permission().description();
    setAccessibleName(name + QStringLiteral(", ") + permission);
    setFocusPolicy(Qt::TabFocus);

    auto* who = new QWidget(this);
    auto* whoLayout = new QVBoxLayout(who);
    whoLayout->setContentsMargins(0, 0, 0, 0);
    whoLayout->setSpacing(0);
    auto* nameLabel = new QLabel(name, who);
    auto* emailLabel = new QLabel(m_vaultUser.email(), who);
    auto* permissionLabel = new QLabel(permission, this);
    const QString secondary = QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name());
    emailLabel->setStyleSheet(secondary);
    permissionLabel->setStyleSheet(secondary);
    for (QLabel* label : { nameLabel, emailLabel, permissionLabel }) {
        label->setTextFormat(Qt::PlainText);
    }
    whoLayout->addWidget(nameLabel);
    if (!m_vaultUser.name().isEmpty()) {
        whoLayout->addWidget(emailLabel);
    } else {
        emailLabel->hide();
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(who, 1);
    layout->addWidget(permissionLabel);
}

} // namespace quillmar
