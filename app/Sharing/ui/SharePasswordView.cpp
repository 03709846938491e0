#include "app/Sharing/ui/SharePasswordView.h"

#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

SharePasswordView::SharePasswordView(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent)
    : PendingScreen(QStringLiteral("sharePassword"), vaultObject->title(), parent)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
{
    setAccessibleName(tr("Share Password"));
}

} // namespace quillmar
