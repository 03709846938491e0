#include "app/MainWindow/ui/EditPasswordView.h"

#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

EditPasswordView::EditPasswordView(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent)
    : PendingScreen(QStringLiteral("editPassword"), vaultObject->title(), parent)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
{
    setAccessibleName(tr("Edit Password"));
}

} // namespace quillmar
