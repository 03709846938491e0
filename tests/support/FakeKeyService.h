#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "core/Account/LoginResponse.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "tests/support/FakeKeyRegistry.h"
#include "tests/support/FakeWebService.h"

namespace quillmar::test {

class FakeVault;

// The web service's side of keys, pairing and recovery, served from a `FakeWebService`: serial
// numbers for new keys, pairing keys (fresh P-256 keys from OpenSSL, SEC 1 DER), lock installs,
// pairings, the recovery record, key names and states, pair status, the browser nonce and the group
// lists. Accounts made here keep their vault as the pairings upload it: the first pairing of an
// account without a vault creates it, so get-vault-key (by lock or by login), get-vault-public-key
// and the vault session (whose signature the fake checks with OpenSSL itself) answer for it. The
// four vault endpoints pass requests about accounts made elsewhere (a `FakeVault`) on to the routes
// that were installed before.
class FakeKeyService : public QObject {
    Q_OBJECT

public:
    enum Status : int {
        Success = 0,
        UserNotLoggedIn = -24,
        OwnedByDifferentAccount = -42,
        FrozenKeyAccessDenied = -43,
        UnknownKey = -62,
        InvalidRequest = -64,
        UnknownLock = -65,
        NoNonce = -83,
        TooManySN = -84,
    };

    // A seeded account with a vault and a recovery record, and the code that opens it.
    struct VaultedSeed {
        LoginResponse login;
        RecoveryKey recoveryKey;
    };

    // Installs the routes on `service`, which must outlive this object. Install it after any
    // `FakeVault` of the same service, sharing its key registry, so that the vault's accounts pair.
    explicit FakeKeyService(FakeWebService& service, QObject* parent = nullptr);
    FakeKeyService(FakeWebService& service, std::shared_ptr<FakeKeyRegistry> keys, QObject* parent = nullptr);

    // An account that has no vault yet: get-vault-public-key answers -62. Its user id is made here
    // unless given.
    LoginResponse seedAccountWithoutVault(
        const QString& email = QStringLiteral("new@example.com"), const std::optional<UserId>& userId = std::nullopt);
    // An account with a vault (a committed RSA fixture, fresh KEK and CEK) and a recovery record: the
    // KEK sealed under a fresh recovery key, reported in the result.
    VaultedSeed seedVaultedAccount(const QString& email = QStringLiteral("vaulted@example.com"));
    // Adds a key of the account whose KEK is sealed under `aesKey` (16 bytes), usable from `lockId`.
    void addKey(const UserId& userId, const QString& serialNumber, const QByteArray& aesKey, const LockId& lockId,
        const QString& keyName = QStringLiteral("Fob"));

    // From now on the first pairing of an account made here hands the vault it creates to `vault`
    // (installed before this service, on the same service and key registry), which then serves its
    // sessions, items and PIN, as for its own accounts; keys, pairing and the recovery record stay
    // here. `vault` must outlive this object.
    void handVaultsTo(FakeVault& vault) { m_vault = &vault; }

    // get-key-sn hands out `count` serial numbers in all, then answers -84.
    void setSerialNumberLimit(int count) { m_serialNumberLimit = count; }
    // initiate-pair writes its Base64 in lines of 64 characters.
    void setPrivKeyLineBreaks(bool on) { m_privKeyLineBreaks = on; }
    // initiate-pair answers with these bytes instead of a key.
    void setPrivKeyOverride(std::optional<QByteArray> bytes) { m_privKeyOverride = std::move(bytes); }
    // The next requests to `endpoint` (its path after "/api/") get these statuses, in order.
    void failNext(const QString& endpoint, int statusCode);
    // Marks a key frozen: send-nonce answers -43 for it.
    void freezeKey(const UserId& userId, const QString& serialNumber);
    // A browser nonce registered by another route: check-nonce confirms it as it does those send-nonce took.
    void acceptNonce(const QString& nonce) { m_acceptedNonces.insert(nonce); }

    // The pairing key initiate-pair hands out for the key `serialNumber` (SEC 1 DER), made now when it has
    // none yet: a seed agrees a key's shared key with it, as that key's registration would have.
    QByteArray pairingKey(const QString& serialNumber);

    // What the service holds, for assertions.
    bool hasVault(const UserId& userId) const;
    // The account's vault key bundle ("publicKey", "privateKey", "CEK"), as first made; empty without a
    // vault. Each pairing's own upload is what get-vault-key later hands to that key.
    QJsonObject vaultKey(const UserId& userId) const;
    // The seeded account's KEK (accounts created by pairing: what the first pairing sealed is unknown).
    KeyEncryptionKey seededKek(const UserId& userId) const;
    // The KEK sealed for one key, as the pairing uploaded it; empty when there is none.
    QJsonObject sealedKek(const UserId& userId, const QString& serialNumber) const;
    QString keyName(const UserId& userId, const QString& serialNumber) const;
    std::optional<int> keyFirmwareVersion(const UserId& userId, const QString& serialNumber) const;
    QSet<LockId> locks(const UserId& userId) const;
    QJsonObject recoveryRecord(const UserId& userId) const;
    QList<QString> issuedSerialNumbers() const { return m_issuedSerials; }
    int openedSessions() const { return m_openedSessions; }

private:
    // Its keys, locks and logins are in the registry.
    struct Account {
        LoginResponse login;
        // Empty while the account has no vault.
        QString publicKey;
        QJsonObject vaultKey;
        std::optional<KeyEncryptionKey> seededKek;
        QJsonObject recoveryRecord;
        bool canSendEmails = true;
        // Its vault lives in `m_vault`, which answers the vault endpoints for it.
        bool vaultHandedOver = false;
    };
    using Response = FakeWebService::Response;
    using Request = FakeWebService::Request;
    using Route = std::function<Response(FakeKeyService&, const QJsonObject&)>;

    Response getKeySerialNumber(const QJsonObject& body);
    Response initiatePair(const QJsonObject& body);
    Response registerLock(const QJsonObject& body);
    Response pair(const QJsonObject& body);
    Response readyToPair(const QJsonObject& body);
    Response getPairStatus(const QJsonObject& body);
    Response getKeyName(const QJsonObject& body);
    Response removeKeyFromLock(const QJsonObject& body);
    Response setKeyName(const QJsonObject& body);
    // enable-key and disable-key.
    Response setKeyFrozen(const QJsonObject& body, bool frozen);
    Response setEmailPreferences(const QJsonObject& body);
    Response sendNonce(const QJsonObject& body);
    Response checkNonce(const QJsonObject& body);
    Response getVaultKey(const QJsonObject& body);
    Response getVaultPublicKey(const QJsonObject& body);
    Response registerVaultSession(const QJsonObject& body);
    Response openVaultSession(const QJsonObject& body);
    Response getRecoveryKey(const QJsonObject& body);
    Response createRecoveryKey(const QJsonObject& body);
    Response deleteRecoveryKey(const QJsonObject& body);
    Response enableSharing(const QJsonObject& body);
    Response getAllGroups(const QJsonObject& body);
    Response getAllFriends(const QJsonObject& body);
    Response shareToGroup(const QJsonObject& body);

    // The account of the request's "loginId" when this fake made it.
    Account* byLogin(const QJsonObject& body);
    // The owner of the request's "loginId", whichever fake holds the account.
    std::optional<UserId> loginOwner(const QJsonObject& body) const;
    // The request's "keyId" among the keys of the owner of its "loginId".
    FakeKeyRegistry::Key* loginKey(const QJsonObject& body);
    Account* byUser(const QJsonObject& body);
    Account* bySession(const QJsonObject& body);
    Account& account(const UserId& userId);
    const Account& account(const UserId& userId) const;

    std::shared_ptr<FakeKeyRegistry> m_keys;
    FakeVault* m_vault = nullptr;
    QHash<UserId, Account> m_accounts;
    QHash<QString, QByteArray> m_challenges; // by user id + lock id
    QHash<VaultSessionId, UserId> m_sessions;
    QHash<QString, QList<int>> m_failures;
    QList<QString> m_issuedSerials;
    int m_serialNumberLimit = 1000;
    bool m_privKeyLineBreaks = false;
    std::optional<QByteArray> m_privKeyOverride;
    // The private key initiate-pair gives for each key id (upper case).
    QHash<QString, QByteArray> m_pairingKeys;
    int m_openedSessions = 0;
    QSet<QString> m_acceptedNonces;
};

} // namespace quillmar::test
