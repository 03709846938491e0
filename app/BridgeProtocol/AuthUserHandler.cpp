#include "app/BridgeProtocol/AuthUserHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"

namespace quillmar {

AuthUserHandler::AuthUserHandler(
    std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation)
    : m_userStore(std::move(userStore))
    , m_authorisation(std::move(authorisation))
{
}

QCoro::Task<std::optional<QByteArray>> AuthUserHandler::handle(QByteArray data)
{
    const QJsonObject request = BridgeCredentialRecords::payloadObject(data);
    const UserId userId(BridgeCredentialRecords::uuidField(request, QStringLiteral("userId")));
    const std::shared_ptr<User> user = m_userStore->getUser(userId);
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    AuthenticateForBrowserExtension authorisation(m_authorisation, user);
    auto authorising = authorisation.authenticate(false);
    co_await authorising;
    co_return BridgeCredentialRecords::encoded(QJsonObject { { QStringLiteral("userId"), user->id().uuidString() } });
}

} // namespace quillmar
