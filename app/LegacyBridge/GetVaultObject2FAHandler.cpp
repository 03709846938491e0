#include "app/LegacyBridge/GetVaultObject2FAHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyCredentialRecords.h"
#include "app/LegacyBridge/LegacyRequestFields.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "base/QMLogger.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/TwoFactorError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

enum class SecondFactor { pin, biometric };

SecondFactor secondFactor(const QJsonObject& body)
{
    const QString type = BridgeCredentialRecords::textField(body, QStringLiteral("type"));
    if (type == u"pin") {
        return SecondFactor::pin;
    }
    if (type == u"touchid" || type == u"biometrics") {
        return SecondFactor::biometric;
    }
    throw DecodingError::dataCorrupted({ QStringLiteral("type") }, QStringLiteral("Unknown second factor"));
}

std::optional<QString> optionalText(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return BridgeCredentialRecords::textField(body, key);
}

} // namespace

GetVaultObject2FAHandler::GetVaultObject2FAHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<AppSettings> settings, std::function<std::shared_ptr<BiometricAuthProtocol>()> biometricFactory,
    std::shared_ptr<PinAttemptLimiter> pinAttempts)
    : m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
    , m_biometricFactory(std::move(biometricFactory))
    , m_pinAttempts(std::move(pinAttempts))
{
}

QCoro::Task<LegacyMessages> GetVaultObject2FAHandler::handle(QByteArray data)
{
    const QJsonObject body = LegacyRequestFields::dataObject(data);
    const SecondFactor factor = secondFactor(body);
    const VaultObjectId credId(BridgeCredentialRecords::uuidField(body, QStringLiteral("credId")));
    const UserId userId(BridgeCredentialRecords::uuidField(body, QStringLiteral("userId")));
    std::optional<QString> pin = optionalText(body, QStringLiteral("pin"));
    const QString message = optionalText(body, QStringLiteral("message")).value_or(QString());

    // The credential of the owner's loaded vault; looked up only once the factor was checked.
    const auto answer = [this, &userId, &credId]() -> LegacyMessages {
        const std::shared_ptr<User> owner = m_userStore->getUser(userId);
        if (!owner) {
            throw WebSocketError(WebSocketErrorCode::invalidUserId);
        }
        const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*owner);
        const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
        const std::shared_ptr<VaultObject> item = store ? store->vaultObject(credId) : nullptr;
        if (!item) {
            throw WebSocketError(WebSocketErrorCode::invalidRequest);
        }
        return { LegacyWebSocketResponse::reply(QJsonObject {
            { QStringLiteral("status"), rawValue(WebSocketErrorCode::success) },
            { QStringLiteral("credential"), LegacyCredentialRecords::credential(*item, true) },
        }) };
    };

    if (factor == SecondFactor::pin) {
        const std::shared_ptr<User> owner = m_userStore->getUser(userId);
        if (!owner) {
            throw WebSocketError(WebSocketErrorCode::invalidUserId);
        }
        if (!pin) {
            throw WebSocketError(WebSocketErrorCode::invalidPin);
        }
        // Held by this run: the attempt reports to it after the service has answered.
        const std::shared_ptr<PinAttemptLimiter> limiter = m_pinAttempts;
        std::optional<PinAttemptLimiter::Attempt> attempt = limiter->begin(userId);
        if (!attempt) {
            // Answered as a wrong PIN, so a guesser cannot tell a pause from a miss.
            throw WebSocketError(WebSocketErrorCode::invalidPin);
        }
        std::exception_ptr failure;
        WebSocketErrorCode status = WebSocketErrorCode::apiError;
        try {
            const std::shared_ptr<VaultSessionManagerProtocol> session = owner->sessionManager();
            if (!session) {
                throw WebSocketError(WebSocketErrorCode::apiError);
            }
            auto confirming = session->confirmPin(std::move(*pin));
            co_await confirming;
        } catch (const TwoFactorError& error) {
            failure = std::current_exception();
            status = error.code() == TwoFactorErrorCode::invalidPin ? WebSocketErrorCode::invalidPin
                                                                    : WebSocketErrorCode::apiError;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // Only the service's "wrong PIN" counts; an error that told nothing leaves the count alone.
            if (status == WebSocketErrorCode::invalidPin) {
                attempt->wrongPin();
            }
            throw WebSocketError(status);
        }
        attempt->rightPin();
        co_return answer();
    }

    const bool available = m_settings && m_biometricFactory && m_settings->isBiometricAuthAvailable()
        && m_settings->groupStore()->value(SettingsKeys::useBiometric);
    if (!available) {
        throw WebSocketError(WebSocketErrorCode::mfaUnavailable);
    }
    bool confirmed = false;
    try {
        const std::shared_ptr<BiometricAuthProtocol> biometric = m_biometricFactory();
        auto asking = biometric->authenticate(message, QString());
        confirmed = co_await asking;
    } catch (...) {
        confirmed = false;
    }
    if (confirmed) {
        try {
            co_return answer();
        } catch (...) {
        }
    }
    QMLogger::generic().error(u"Failed to confirm with biometric");
    throw WebSocketError(WebSocketErrorCode::mfaFailed);
}

} // namespace quillmar
