#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "tests/support/demo/DemoSeed.h"

namespace quillmar::platform {
class Keychain;
class SystemKeychain;
} // namespace quillmar::platform

namespace quillmar::test {

class FakeAccountService;
class FakeKeyService;
class FakePushGateway;
class FakeVault;
class FakeWebService;

// The fake web service of a demo, filled from a `DemoSeed`, on one free loopback port: the vaults and
// their items (`FakeVault`), keys, pairing and recovery (`FakeKeyService`, which holds the fresh
// account, so that its first pairing creates its vault and hands it to the `FakeVault`), and sign-in
// (`FakeAccountService`). The recovery records of the two accounts with a vault are answered, replaced
// and deleted here, since their vaults live in the `FakeVault`.
//
// The phone's lock application of a demo is played by the demo radio, which tells the service through
// "POST /demo/lock-app/install" (body: the account's "email", the vaulted account's when none) that the
// application was installed and signed in: the service registers a lock of its own for the account and a
// login, answers {"lockId", "loginId"}, and from then on get-pair-status names that lock. With the login
// the phone asks initiate-pair for the pairing key of this computer's key, from which it derives the key it
// shares with this computer, and get-vault-key serves the account's keys at the new lock.
//
// A phone the radio paired as a key reports it through "POST /demo/phone-key" (body: "serial", "key" in
// hex, "answer": "approve", "deny" or "off"), again whenever its answer changes: the push gateway's
// challenges for that key are then answered with it, as the phone would answer a web approval.
// "POST /demo/pairing-key" (body: "serial") answers {"publicKey"}, in hex, the public half of the pairing
// key initiate-pair gives for that serial number, with which a fob in additional-pairing mode agreed its key.
class DemoService : public QObject {
    Q_OBJECT

public:
    explicit DemoService(DemoSeed seed, QObject* parent = nullptr);
    ~DemoService() override;

    const DemoSeed& seed() const { return m_seed; }
    FakeWebService& web() { return *m_web; }
    FakeVault& vault() { return *m_vault; }
    FakeKeyService& keys() { return *m_keys; }
    FakeAccountService& accounts() { return *m_accounts; }
    // This computer's key of the signed-in account, with the salt and key pair it was agreed from.
    const EncryptionKey& computerKey() const { return *m_computerKey; }

    // The lines a person needs to try the demo: the address, and each account's e-mail and password,
    // the PIN and the recovery code. The first line is "QUILLMAR_SERVER_BASE_URL=<address>".
    QString summary() const;
    // Writes the PEM of the service key that signs the accounts' public keys, for the program to read.
    void writeServiceKey(const QString& path) const;
    // Writes the seed's fob (name, serial, key in hex) as JSON to a file only this user may read, for
    // the demo radio, which plays that fob.
    void writeFob(const QString& path) const;

    // Makes the vaulted account a user of this computer, as a finished sign-in leaves it: the account
    // with its fob and this computer's own pair in "Users" (active), this computer's lock id, and the
    // fob's key-encryption key as cached key data. The login and the lock are registered with the vault.
    void storeSignedInUser(const std::shared_ptr<platform::Keychain>& keychain);
    // Stores what the previous major version would have left for the vaulted account under the
    // keychain daemon's schema: this computer's lock id and device password (for `account`, the login
    // name), the account's fob as an archived key record and its key-encryption key as archived user
    // data. Run it in the demo's throwaway keyring session.
    void storeLegacyData(platform::SystemKeychain& keychain, const QString& account);

private:
    void serveRecoveryRecords();
    void seedSharing();
    void serveWebsiteExceptions();
    void acceptBrowserNonces(const LockId& lockId, const QStringList& serials);
    // The seeded person with this e-mail address, in any case.
    std::optional<DemoSeed::Person> personWithEmail(const QString& email) const;
    void serveEmailPreferences();
    void serveLockApps();
    void servePhoneKeys();

    DemoSeed m_seed;
    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeVault> m_vault;
    std::unique_ptr<FakeKeyService> m_keys;
    std::unique_ptr<FakeAccountService> m_accounts;
    // Under "/gateway"; the demo radio's paired phones answer its challenges.
    std::unique_ptr<FakePushGateway> m_pushGateway;
    struct PhoneKey {
        EncryptionKey key;
        // Nothing while the phone leaves approvals unanswered.
        std::optional<bool> approve;
    };
    // The paired phones by serial number, as the demo radio reported them.
    QHash<QString, PhoneKey> m_phoneKeys;
    // The vaults' KEKs sealed under their recovery codes, by account; none once a code was deleted.
    QHash<UserId, QJsonObject> m_recoveryRecords;
    // This computer's key with the salt and key pair it was agreed from.
    std::optional<EncryptionKey> m_computerKey;
    // The lock each account's lock application registered.
    QHash<UserId, LockId> m_lockApps;
};

} // namespace quillmar::test
