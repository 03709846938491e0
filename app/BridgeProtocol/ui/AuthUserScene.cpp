#include "app/BridgeProtocol/ui/AuthUserScene.h"

#include <QVariant>

#include "app/BridgeProtocol/ui/AuthenticateForBrowserExtensionView.h"
#include "core/Account/UserStore.h"

namespace quillmar {

std::function<QWidget*(const QVariant&)> AuthUserScene::contentBuilder(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, NotificationCenter& center)
{
    return [userStore, client, &center](const QVariant& value) -> QWidget* {
        const std::optional<UserId> id = UserId::fromString(value.toString());
        const std::shared_ptr<User> user = id ? userStore->getUser(*id) : nullptr;
        if (!user) {
            return new QWidget();
        }
        return new AuthenticateForBrowserExtensionView(user, userStore, client, center);
    };
}

} // namespace quillmar
