#include "app/LegacyBridge/LegacyVaultObjectUsedHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Vault/UsageHistoryApplication.h"
#include "core/Vault/UsageHistoryItem.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

LegacyVaultObjectUsedHandler::LegacyVaultObjectUsedHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<NetworkingClient> eventClient, std::shared_ptr<Pasteboard> pasteboard, Clock& clock)
    : m_userStore(std::move(userStore))
    , m_eventClient(std::move(eventClient))
    , m_pasteboard(std::move(pasteboard))
    , m_clock(clock)
{
}

QCoro::Task<LegacyMessages> LegacyVaultObjectUsedHandler::handle(QByteArray data)
{
    try {
        auto recording = record(std::move(data));
        co_await recording;
    } catch (const std::exception& error) {
        // The extension never hears of it: it fills on either way.
        QMLogger::websocket().error(u"Failed to update vault usage: %@", { error });
    }
    co_return LegacyMessages {};
}

QCoro::Task<> LegacyVaultObjectUsedHandler::record(QByteArray data)
{
    const std::shared_ptr<NetworkingClient> eventClient = m_eventClient;
    const Body body = QMJSONDecoder::decode<Request>(data).data;
    const std::shared_ptr<User> user = m_userStore->getUser(body.userId);
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
    const std::shared_ptr<VaultObject> item = store ? store->vaultObject(body.credId) : nullptr;
    if (!item) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }

    if (const std::optional<CredOTPAuth> otp = item->OTPAuth(); otp && m_pasteboard) {
        try {
            // Not a password: the code stays on the clipboard until the page asks for it.
            m_pasteboard->copyStringToPasteboard(otp->generateOTP(m_clock).code, false);
        } catch (const std::exception&) {
            // An unreadable secret costs the copy only; the use is still recorded.
        }
    }

    // The shown item changes once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    copy->updateUsage(UsageHistoryItem(body.userId,
        UsageHistoryApplication(UsageHistoryApplication::Kind::browser, body.application.name, body.application.url),
        body.timestamp));
    auto saving = manager->updateVaultObjects({ copy });
    co_await saving;
    if (body.application.url) {
        auto reporting = QMEventLogger::logEvent(
            QMEventLogger::Event::website_login, user->id(), manager, eventClient, *body.application.url);
        co_await reporting;
    }
}

} // namespace quillmar
