#pragma once

#include <functional>
#include <memory>

#include "app/Shell/MigrationAssistantProtocol.h"
#include "app/Shell/QuillmarDaemonClient.h"

namespace quillmar {

class AppSettings;
class CachedKeyStore;
class Key;
class LocalLockId;
class UserStore;

namespace platform {
class SettingsStore;
}

// Takes the previous major version's data over from the keychain daemon into this version's stores,
// once per installation: this computer's lock id, one account per user with its fobs and phone keys,
// the two device options and the cached key-encryption keys. The device password it finds is not
// kept (device unlock asks the session manager here); only the fact is logged. Runs on the main
// thread between its awaits; what one run wrote stays, and nothing is retried.
class MigrationAssistant : public MigrationAssistantProtocol {
public:
    struct Services {
        // The standard suite, where "migrated" lives.
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<LocalLockId> localLockId;
        std::shared_ptr<CachedKeyStore> cachedKeyStore;
        std::shared_ptr<AppSettings> appSettings;
        // A client of the daemon; none when none can be made (no session bus).
        std::function<std::unique_ptr<QuillmarDaemonClient>()> makeClient;
    };

    explicit MigrationAssistant(Services services);

    bool migrated() const override;
    void setMigrated(bool migrated);

    // The whole run; true when at least one account was taken over. `migrated` is true afterwards,
    // whatever happened.
    QCoro::Task<bool> migrate() override;
    // The writing steps, for what the daemon gave.
    bool migrate(const QuillmarDaemonClient::Result& result);
    // A fob or a phone key of this version for `record`; none for a record without a user id,
    // serial number or 16-byte key, and for a phone key without its peripheral id.
    std::shared_ptr<Key> makeKey(const QMKey& record) const;

private:
    Services m_services;
};

} // namespace quillmar
