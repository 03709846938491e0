#pragma once

#include <memory>
#include <optional>

#include <QJsonObject>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class User;
class UserStore;
class VaultObjectCache;

namespace platform {
class Contacts;
} // namespace platform

// "get-vault-object" of the plain protocol: answers a list of look-ups in one reply, from what every
// signed-in account already holds: credentials for a page ("credWeb"), web usages whose addresses
// contain a text ("credWeb/usages"), username suggestions ("credWeb/usernames") and postal addresses
// ("address"). An account gives credentials only while keys are in range and it is unlocked, or when
// this connection's vault-password confirmation names it.
class LegacyGetVaultObjectHandler final : public LegacyWebSocketRequestHandler {
public:
    struct Gate {
        bool keyOutOfRange = false;
        std::optional<UserId> confirmedUser;
    };

    LegacyGetVaultObjectHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<VaultObjectCache> cache,
        std::shared_ptr<platform::Contacts> contacts, Gate gate);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    bool givesCredentials(const User& user) const;
    QJsonArray credentials(const QString& url) const;
    QJsonArray usages(const QString& url) const;
    QJsonArray usernames(int maxMatches, bool includeShared, bool onlyEmail) const;
    QJsonObject addresses() const;

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<platform::Contacts> m_contacts;
    Gate m_gate;
};

} // namespace quillmar
