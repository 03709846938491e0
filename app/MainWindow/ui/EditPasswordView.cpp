#include "app/MainWindow/ui/EditPasswordView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

EditPasswordView::EditPasswordView(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
{
    setObjectName(QStringLiteral("editPassword"));
    setAccessibleName(QStringLiteral("Edit Password"));
    auto* title = new QLabel(m_vaultObject->title(), this);
    title->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addStretch(1);
}

} // namespace quillmar
