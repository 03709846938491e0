#include "app/Sharing/ui/SharePasswordView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

SharePasswordView::SharePasswordView(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
{
    setObjectName(QStringLiteral("sharePassword"));
    setAccessibleName(QStringLiteral("Share Password"));
    auto* title = new QLabel(m_vaultObject->title(), this);
    title->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addStretch(1);
}

} // namespace quillmar
