#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/CollectiveId.h"
#include "tests/support/FakeKeyRegistry.h"
#include "tests/support/FakeWebService.h"

namespace quillmar::test {

// The web service's vault side, served from a `FakeWebService` on its thirteen "/api/..." endpoints.
// Each account holds a real RSA-4096 pair (committed fixture PEMs), a KEK and a CEK, the KEK sealed
// for each of its credentials (serial number + 16-byte AES key), its registered locks, and items:
// owned ones with their key sealed under the CEK ("aes"), shared ones with their key encrypted to the
// recipient ("rsa"), payloads sealed as UTF-16LE JSON under 16-byte item keys. Sessions are opened by
// a random challenge that the fake checks with OpenSSL itself. Edits made through the endpoints or by
// "another client" (the calls below) leave change records that vault-status reports per session.
// No QtTest code here: a demo mode may run it in a process of its own.
class FakeVault : public QObject {
    Q_OBJECT

public:
    // The service's status codes that the vault endpoints answer with.
    enum Status : int {
        Success = 0,
        UserNotLoggedIn = -24,
        UnknownKey = -62,
        InvalidRequest = -64,
        UnknownLock = -65,
        InvalidPin = -222,
        NoPinSet = -225,
    };

    // Installs the vault's routes on `service`, which must outlive the vault. The accounts' keys, locks
    // and logins are kept in `keys`, which a `FakeKeyService` of the same service may share.
    explicit FakeVault(FakeWebService& service, QObject* parent = nullptr);
    FakeVault(FakeWebService& service, std::shared_ptr<FakeKeyRegistry> keys, QObject* parent = nullptr);

    const std::shared_ptr<FakeKeyRegistry>& keyRegistry() const { return m_keys; }

    // Adds what a small JSON description lists:
    // {"accounts": [{"userId", "email", "name", "rsaFixture": 1 | 2,
    //   "credentials": [{"serialNumber", "aesKey": base64 of 16 bytes, "keyName"?}],
    //   "locks": [lock id], "logins": [login id],
    //   "items": [{"credId"?, "payload": {...}, "sharedWith"?: [{"userId", "permission"}]}]}]}
    // Items are added after every account exists, so they may be shared with a later one.
    // Throws std::invalid_argument for a description it cannot read.
    void seed(const QJsonObject& description);

    void addAccount(const UserId& userId, const QString& email, const QString& name, int rsaFixture = 1);
    // An account whose vault a client made with its first pairing: the service holds only the key
    // bundle as it was uploaded, whose public key opens the account's sessions, and keeps the items
    // as the client seals them (`payload` opens none of them).
    void adoptAccount(const UserId& userId, const QString& email, const QString& name, const QJsonObject& vaultKey);
    // `keyName` empty marks the account's own (local) credential, which vault-status does not list.
    void addCredential(
        const UserId& userId, const QString& serialNumber, const QByteArray& aesKey, const QString& keyName = {});
    void registerLock(const UserId& userId, const LockId& lockId);
    void registerLogin(const UserId& userId, const LoginId& loginId);
    VaultObjectId addItem(
        const UserId& owner, const QJsonObject& payload, const std::optional<VaultObjectId>& credId = std::nullopt);
    // An item sealed from `plaintext`, its payload as clients seal it (UTF-16 little-endian JSON text).
    // The fake keeps no clear copy of it, so that a caller that wipes its bytes leaves none behind.
    VaultObjectId addSealedItem(const UserId& owner, const QByteArray& plaintext);
    // Encrypts the item's key to the recipient ("rsa") and lists the recipient among its users.
    void shareItem(const VaultObjectId& credId, const UserId& recipient, quint32 permission);

    // Edits as another client of the account makes them: they reach this computer only through
    // vault-status.
    void updateByAnotherClient(const VaultObjectId& credId, const QJsonObject& payload);
    void deleteByAnotherClient(const VaultObjectId& credId);

    // The account's two-factor PIN; none until set (here or through "2fa/set").
    void setPin(const UserId& userId, const QString& pin);
    std::optional<QString> pin(const UserId& userId) const;

    // Whether the account lets the service send it mail (a low fob battery's request), as vault-status
    // reports it; no account does until told.
    void setAppCanSendEmails(const UserId& userId, bool canSend);

    // Sessions whose token the service no longer accepts (answers -24 and leaves them out of vault-status).
    void expireSession(const VaultSessionId& sessionId);
    void expireSessions(const UserId& userId);
    QList<VaultSessionId> sessions(const UserId& userId) const;

    // How get-vault-public-key vouches for an account's key: signed by the service's key (the test key
    // of `RsaTestKeys`, whose public half is `servicePublicKey()`), not at all, or with a signature
    // over something else. Accounts start signed; enable-sharing signs.
    enum class KeySignature { Signed, None, Wrong };
    void setKeySignature(const UserId& userId, KeySignature signature);
    static QString servicePublicKey();

    // The people friends/get-all lists for `userId`, in this order.
    void addFriend(const UserId& userId, const UserId& friendId);
    // A group and its members in this order (the admin among them, first).
    void addGroup(const CollectiveId& groupId, const QString& name, const UserId& admin, const QList<UserId>& members);
    // The member ids recorded by share-vault-object-to-group for the item, in the order they came.
    QList<UserId> groupShareRecipients(const VaultObjectId& credId) const { return m_groupShares.value(credId); }
    // Group share requests vault-status reports for the admin's sessions until answered.
    void addGroupShareRequest(const UserId& admin, const CollectiveId& groupId, const UserId& member);

    // The next request to `endpoint` (its name, "get-vault-key") gets this answer instead; several
    // queue up in order.
    void failNext(const QString& endpoint, int statusCode);
    void failNext(const QString& endpoint, const FakeWebService::Response& response);
    // The next request to `endpoint` is carried out, and its answer lost on the way: the client gets
    // `response` in its place (dropped, or late past its time-out).
    void loseAnswerOfNext(const QString& endpoint, const FakeWebService::Response& response);

    // What the service holds, for assertions.
    KeyEncryptionKey kek(const UserId& userId) const;
    ContentEncryptionKey cek(const UserId& userId) const;
    PEM::PrivateKey privateKey(const UserId& userId) const;
    PEM::PublicKey publicKey(const UserId& userId) const;
    // The nonce with which the account's private key is sealed under its KEK.
    Nonce privateKeyNonce(const UserId& userId) const;
    QList<VaultObjectId> itemIds(const UserId& userId) const;
    // The item's key package for `userId` exactly as stored (as the client last wrote it).
    QJsonObject package(const VaultObjectId& credId, const UserId& userId) const;
    // The payload opened with `userId`'s keys; nothing when the user holds no readable copy.
    std::optional<QJsonObject> payload(const VaultObjectId& credId, const UserId& userId) const;

    // The thirteen vault endpoint names.
    static const QStringList Endpoints;
    // The other session-bound endpoints it answers: "share-vault-object" and the three "2fa/" paths.
    static const QStringList SessionEndpoints;

private:
    struct Account {
        UserId userId;
        QString email;
        QString name;
        PEM::PublicKey publicKey { QString() };
        PEM::PrivateKey privateKey { QByteArray() };
        KeyEncryptionKey kek { QByteArray() };
        ContentEncryptionKey cek { QByteArray() };
        Nonce privateKeyNonce { QByteArray() };
        QJsonObject vaultKey;
        QList<QJsonObject> changes;
        std::optional<QString> pin;
        bool appCanSendEmails = false;
        KeySignature signature = KeySignature::Signed;
        QList<UserId> friends;
        QJsonArray groupShareRequests;
    };
    struct Group {
        QString name;
        UserId admin;
        QList<UserId> members;
    };
    struct Item {
        UserId owner;
        QJsonArray users;
        QHash<UserId, QJsonObject> packages;
        QJsonObject encryptedData;
    };
    struct Session {
        UserId userId;
        qsizetype firstChange = 0;
        bool expired = false;
    };
    using Response = FakeWebService::Response;

    Response getVaultKey(const QJsonObject& body);
    Response getVaultPublicKey(const QJsonObject& body);
    Response registerVaultSession(const QJsonObject& body);
    Response openVaultSession(const QJsonObject& body);
    Response getAllVaultObjects(const QJsonObject& body);
    Response getVaultObject(const QJsonObject& body);
    Response getVaultObjectUsers(const QJsonObject& body);
    Response createVaultObject(const QJsonObject& body);
    Response updateVaultObject(const QJsonObject& body);
    Response deleteVaultObject(const QJsonObject& body);
    Response dropVaultObject(const QJsonObject& body);
    Response vaultStatus(const QJsonObject& body);
    Response acceptShare(const QJsonObject& body);
    Response shareVaultObject(const QJsonObject& body);
    Response twoFactorEnabled(const QJsonObject& body);
    Response twoFactorCheck(const QJsonObject& body);
    Response twoFactorSet(const QJsonObject& body);
    Response enableSharing(const QJsonObject& body);
    Response getAllFriends(const QJsonObject& body);
    Response getAllGroups(const QJsonObject& body);
    Response getGroupUsers(const QJsonObject& body);
    Response shareToGroup(const QJsonObject& body);
    Response initiateShareToNewGroupUser(const QJsonObject& body);
    // The account's key as get-vault-public-key and group/users describe it, with its signature.
    QJsonObject publicKeyFields(const Account& holder) const;

    Account& account(const UserId& userId);
    const Account& account(const UserId& userId) const;
    Account* findAccount(const QJsonObject& body);
    // The account of a request whose token is a live session of its user; nothing otherwise.
    Account* sessionAccount(const QJsonObject& body);
    QJsonObject rawItem(const VaultObjectId& credId, const Item& item, const UserId& reader) const;
    QJsonObject ownerEntry(const Account& owner) const;
    void recordChange(const UserId& userId, const VaultObjectId& credId, int changeType);
    QJsonObject sealPayload(const AESKey& itemKey, const QJsonObject& payload) const;
    VaultObjectId insertItem(const UserId& owner, const AESKey& itemKey, const QJsonObject& encryptedData,
        const std::optional<VaultObjectId>& credId);
    std::optional<AESKey> openItemKey(const QJsonObject& package, const Account& reader) const;

    std::shared_ptr<FakeKeyRegistry> m_keys;
    QHash<UserId, Account> m_accounts;
    QList<UserId> m_accountOrder;
    QHash<VaultObjectId, Item> m_items;
    QList<VaultObjectId> m_itemOrder;
    QHash<VaultSessionId, Session> m_sessions;
    QHash<QString, QByteArray> m_challenges; // by user id + lock id
    QHash<QString, QList<Response>> m_failures;
    QHash<QString, QList<Response>> m_lostAnswers;
    QHash<CollectiveId, Group> m_groups;
    QList<CollectiveId> m_groupOrder;
    QHash<VaultObjectId, QList<UserId>> m_groupShares;
    qint64 m_changeCount = 0;
};

} // namespace quillmar::test
