#include "app/BridgeProtocol/ListVaultObjectsHandler.h"

#include <QJsonArray>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Passkeys/PasskeyRegistrationLimits.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectIndex.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/Vault/VaultObjectMatching.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

ListVaultObjectsHandler::ListVaultObjectsHandler(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings)
    : m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
{
}

QCoro::Task<std::optional<QByteArray>> ListVaultObjectsHandler::handle(QByteArray data)
{
    const bool mfaEnabled = m_settings && m_settings->groupStore()->value(SettingsKeys::mfaEnabled);
    const QJsonObject request = BridgeCredentialRecords::payloadObject(data);

    std::optional<QStringList> domains;
    const QJsonValue domainsValue = request.value(QStringLiteral("domains"));
    if (domainsValue.isArray()) {
        domains = QStringList();
        for (const QJsonValue& domain : domainsValue.toArray()) {
            if (!domain.isString()) {
                throw DecodingError::typeMismatch({ QStringLiteral("domains") }, QStringLiteral("Expected a string."));
            }
            domains->append(domain.toString());
        }
    } else if (!domainsValue.isUndefined() && !domainsValue.isNull()) {
        throw DecodingError::typeMismatch({ QStringLiteral("domains") }, QStringLiteral("Expected an array."));
    }
    std::optional<QString> rpId;
    const QJsonValue rpIdValue = request.value(QStringLiteral("rpId"));
    if (rpIdValue.isString()) {
        rpId = rpIdValue.toString();
    } else if (!rpIdValue.isUndefined() && !rpIdValue.isNull()) {
        throw DecodingError::typeMismatch({ QStringLiteral("rpId") }, QStringLiteral("Expected a string."));
    }

    QList<std::shared_ptr<User>> unlocked;
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        if (user->authenticated()) {
            unlocked.append(user);
        }
    }
    if (unlocked.isEmpty()) {
        throw WebSocketError(WebSocketErrorCode::unauthorized);
    }

    QJsonArray credentials;
    for (const std::shared_ptr<User>& user : unlocked) {
        const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
        VaultObjectList chosen;
        if (!domains && !rpId) {
            chosen = manager ? manager->getCachedVaultObjects() : VaultObjectList();
        } else {
            // A page's request reads the vault's site index instead of every item's addresses.
            const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
            const std::shared_ptr<const VaultObjectIndex> index
                = store ? store->siteIndex() : std::make_shared<const VaultObjectIndex>();
            const VaultObjectList siteMatches = domains ? index->filteredObjects(*domains) : VaultObjectList();
            VaultObjectList passkeyMatches;
            if (rpId) {
                // Exactly the relying party asked for, letter case included: as the page wrote it, or as
                // a passkey made for it is kept (the form a browser reads, which creation stores).
                const QString asStored = PasskeyRegistrationLimits::storedRpId(*rpId);
                for (const std::shared_ptr<VaultObject>& item : index->items()) {
                    const std::optional<CredPasskey> passkey = item->passkey();
                    if (passkey && (passkey->rpId() == *rpId || passkey->rpId() == asStored)) {
                        passkeyMatches.append(item);
                    }
                }
            }
            chosen = VaultObjectMatching::unitedAndSorted(siteMatches, passkeyMatches);
        }
        for (const std::shared_ptr<VaultObject>& item : chosen) {
            credentials.append(BridgeCredentialRecords::listRecord(*item, user->id(), mfaEnabled));
        }
    }
    co_return BridgeCredentialRecords::encoded(QJsonObject { { QStringLiteral("credentials"), credentials } });
}

} // namespace quillmar
