#include "app/LegacyBridge/LegacyLockAuthRequestHandler.h"

#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyPairedKeysAndOptions.h"
#include "app/LegacyBridge/LegacyRequestFields.h"
#include "app/LegacyBridge/LegacyUpdatePairedQuillmarsResponse.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "app/LegacyBridge/SetOptionsResponse.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/BuildInfo.h"
#include "core/KeyDevices/LocalLockId.h"

namespace quillmar {

LegacyLockAuthRequestHandler::LegacyLockAuthRequestHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<AppSettings> settings, std::shared_ptr<NonceSender> nonceSender,
    std::shared_ptr<const LocalLockId> localLockId, std::shared_ptr<LegacyPairedKeysAndOptions> pairedData)
    : m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
    , m_nonceSender(std::move(nonceSender))
    , m_localLockId(std::move(localLockId))
    , m_pairedData(std::move(pairedData))
{
}

LegacyMessages LegacyLockAuthRequestHandler::pairedKeysAndOptions(
    const UserStore& userStore, const AppSettings* settings)
{
    return { LegacyUpdatePairedQuillmarsResponse::make(userStore),
        SetOptionsResponse::make(userStore.users(), settings) };
}

QCoro::Task<LegacyMessages> LegacyLockAuthRequestHandler::handle(QByteArray data)
{
    const QJsonObject content = LegacyRequestFields::dataObject(data);
    const QString version = BridgeCredentialRecords::textField(content, QStringLiteral("version"));
    const QString nonce = BridgeCredentialRecords::textField(content, QStringLiteral("nonce"));

    if (AppAuthRequestHandler::compareVersions(version, MinimumVersion.toString()) < 0) {
        co_return LegacyMessages { LegacyWebSocketResponse::message(
            UpdateExtensionCommand, QJsonObject { { QStringLiteral("minVersion"), MinimumVersion.toString() } }) };
    }

    const std::optional<SerialNumber> keyId = NonceSender::keyIdFor(*m_userStore);
    if (!keyId) {
        QMLogger::websocket().info(u"No paired quillmar found");
        throw WebSocketError(WebSocketErrorCode::aintGotNoQuillmars);
    }
    try {
        const std::optional<LockId> lockId = m_localLockId ? m_localLockId->value() : std::nullopt;
        if (!lockId) {
            throw WebSocketError(WebSocketErrorCode::error);
        }
        auto sending = m_nonceSender->sendNonce(*keyId, *lockId, nonce);
        co_await sending;
    } catch (const std::exception& error) {
        QMLogger::websocket().error(u"Failed to send nonce: %@", { LogArgument(error) });
        throw WebSocketError(WebSocketErrorCode::noNonce);
    }

    LegacyMessages messages { LegacyWebSocketResponse::reply(QJsonObject {
        { QStringLiteral("version"), BuildInfo::bundleVersion().value_or(QString()) },
        { QStringLiteral("status"), rawValue(WebSocketErrorCode::success) },
    }) };
    messages.append(m_pairedData->messages(*m_userStore, m_settings.get()));
    co_return messages;
}

} // namespace quillmar
