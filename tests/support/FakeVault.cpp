#include "tests/support/FakeVault.h"

#include <stdexcept>

#include <QFile>
#include <QJsonDocument>

#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Crypto/SharePackage.h"
#include "core/Crypto/VaultKey.h"
#include "core/Foundation/JsonCoding.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/SessionSignature.h"

namespace quillmar::test {

namespace fakevault {

constexpr qint64 FirstChangeAt = 1'700'000'000'000;
constexpr quint32 OwnerPermission = 0x7FFFFFFF;

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

template <typename Id> std::optional<Id> idIn(const QJsonObject& body, const QString& key)
{
    return Id::fromString(body.value(key).toString());
}

QString fixturePath(int number)
{
    return QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/vault-rsa-%1").arg(number);
}

QByteArray readFixture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::invalid_argument("missing fixture " + path.toStdString());
    }
    return file.readAll();
}

QByteArray utf16LittleEndian(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString fromUtf16LittleEndian(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    }
    return text;
}

} // namespace fakevault

const QStringList FakeVault::Endpoints { QStringLiteral("get-vault-key"), QStringLiteral("get-vault-public-key"),
    QStringLiteral("register-vault-session"), QStringLiteral("open-vault-session"),
    QStringLiteral("get-all-vault-objects"), QStringLiteral("get-vault-object"),
    QStringLiteral("get-vault-object-users"), QStringLiteral("create-vault-object"),
    QStringLiteral("update-vault-object"), QStringLiteral("delete-vault-object"), QStringLiteral("drop-vault-object"),
    QStringLiteral("vault-status"), QStringLiteral("accept-share") };

const QStringList FakeVault::SessionEndpoints { QStringLiteral("share-vault-object"), QStringLiteral("2fa/enabled"),
    QStringLiteral("2fa/check"), QStringLiteral("2fa/set"), QStringLiteral("enable-sharing"),
    QStringLiteral("friends/get-all"), QStringLiteral("group/get-all"), QStringLiteral("group/users"),
    QStringLiteral("share-vault-object-to-group"), QStringLiteral("initiate-vault-share-to-new-group-user") };

FakeVault::FakeVault(FakeWebService& service, QObject* parent)
    : FakeVault(service, std::make_shared<FakeKeyRegistry>(), parent)
{
}

FakeVault::FakeVault(FakeWebService& service, std::shared_ptr<FakeKeyRegistry> keys, QObject* parent)
    : QObject(parent)
    , m_keys(std::move(keys))
{
    const auto install = [&](const QString& endpoint, Response (FakeVault::*handler)(const QJsonObject&)) {
        service.on("POST", QStringLiteral("/api/") + endpoint,
            [this, endpoint, handler](const FakeWebService::Request& request) -> Response {
                QList<Response>& queued = m_failures[endpoint];
                if (!queued.isEmpty()) {
                    return queued.takeFirst();
                }
                try {
                    Response answer = (this->*handler)(request.json());
                    QList<Response>& lost = m_lostAnswers[endpoint];
                    return lost.isEmpty() ? answer : lost.takeFirst();
                } catch (const std::exception&) {
                    // A body the vault cannot use is the client's fault, answered as the service does.
                    return Response::envelope(InvalidRequest);
                }
            });
    };
    install(Endpoints[0], &FakeVault::getVaultKey);
    install(Endpoints[1], &FakeVault::getVaultPublicKey);
    install(Endpoints[2], &FakeVault::registerVaultSession);
    install(Endpoints[3], &FakeVault::openVaultSession);
    install(Endpoints[4], &FakeVault::getAllVaultObjects);
    install(Endpoints[5], &FakeVault::getVaultObject);
    install(Endpoints[6], &FakeVault::getVaultObjectUsers);
    install(Endpoints[7], &FakeVault::createVaultObject);
    install(Endpoints[8], &FakeVault::updateVaultObject);
    install(Endpoints[9], &FakeVault::deleteVaultObject);
    install(Endpoints[10], &FakeVault::dropVaultObject);
    install(Endpoints[11], &FakeVault::vaultStatus);
    install(Endpoints[12], &FakeVault::acceptShare);
    install(SessionEndpoints[0], &FakeVault::shareVaultObject);
    install(SessionEndpoints[1], &FakeVault::twoFactorEnabled);
    install(SessionEndpoints[2], &FakeVault::twoFactorCheck);
    install(SessionEndpoints[3], &FakeVault::twoFactorSet);
    install(SessionEndpoints[4], &FakeVault::enableSharing);
    install(SessionEndpoints[5], &FakeVault::getAllFriends);
    install(SessionEndpoints[6], &FakeVault::getAllGroups);
    install(SessionEndpoints[7], &FakeVault::getGroupUsers);
    install(SessionEndpoints[8], &FakeVault::shareToGroup);
    install(SessionEndpoints[9], &FakeVault::initiateShareToNewGroupUser);
}

void FakeVault::seed(const QJsonObject& description)
{
    const auto requireId = [](const QJsonObject& object, const QString& key) {
        const auto id = LowercaseUUID::fromString(object.value(key).toString());
        if (!id) {
            throw std::invalid_argument("seed: \"" + key.toStdString() + "\" is no UUID");
        }
        return *id;
    };
    const QJsonArray accounts = description.value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue& value : accounts) {
        const QJsonObject entry = value.toObject();
        const UserId userId(requireId(entry, QStringLiteral("userId")));
        addAccount(userId, entry.value(QStringLiteral("email")).toString(),
            entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("rsaFixture")).toInt(1));
        for (const QJsonValue& credential : entry.value(QStringLiteral("credentials")).toArray()) {
            const QJsonObject c = credential.toObject();
            addCredential(userId, c.value(QStringLiteral("serialNumber")).toString(),
                QByteArray::fromBase64(c.value(QStringLiteral("aesKey")).toString().toLatin1()),
                c.value(QStringLiteral("keyName")).toString());
        }
        for (const QJsonValue& lock : entry.value(QStringLiteral("locks")).toArray()) {
            registerLock(
                userId, LockId(requireId(QJsonObject { { QStringLiteral("id"), lock } }, QStringLiteral("id"))));
        }
        for (const QJsonValue& login : entry.value(QStringLiteral("logins")).toArray()) {
            registerLogin(
                userId, LoginId(requireId(QJsonObject { { QStringLiteral("id"), login } }, QStringLiteral("id"))));
        }
    }
    for (const QJsonValue& value : accounts) {
        const QJsonObject entry = value.toObject();
        const UserId owner(requireId(entry, QStringLiteral("userId")));
        for (const QJsonValue& itemValue : entry.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = itemValue.toObject();
            std::optional<VaultObjectId> credId;
            if (item.contains(QStringLiteral("credId"))) {
                credId = VaultObjectId(requireId(item, QStringLiteral("credId")));
            }
            const VaultObjectId added = addItem(owner, item.value(QStringLiteral("payload")).toObject(), credId);
            for (const QJsonValue& share : item.value(QStringLiteral("sharedWith")).toArray()) {
                const QJsonObject s = share.toObject();
                shareItem(added, UserId(requireId(s, QStringLiteral("userId"))),
                    quint32(s.value(QStringLiteral("permission")).toInteger()));
            }
        }
    }
}

void FakeVault::addAccount(const UserId& userId, const QString& email, const QString& name, int rsaFixture)
{
    Account created;
    created.userId = userId;
    created.email = email;
    created.name = name;
    const QString path = fakevault::fixturePath(rsaFixture);
    created.publicKey = PEM::PublicKey(QString::fromLatin1(fakevault::readFixture(path + QStringLiteral(".pub.pem"))));
    created.privateKey
        = PEM::privateKeyFromString(QString::fromLatin1(fakevault::readFixture(path + QStringLiteral(".pem"))));
    created.kek = KeyEncryptionKey(SecureRandom::randomBytes(VaultKeyLength));
    created.cek = ContentEncryptionKey(SecureRandom::randomBytes(VaultKeyLength));
    created.privateKeyNonce = makeNonce();
    created.vaultKey
        = VaultKey(created.publicKey, created.privateKey, created.kek, created.cek, created.privateKeyNonce).toJson();
    m_accounts.insert(userId, created);
    m_accountOrder.append(userId);
}

void FakeVault::adoptAccount(
    const UserId& userId, const QString& email, const QString& name, const QJsonObject& vaultKey)
{
    Account adopted;
    adopted.userId = userId;
    adopted.email = email;
    adopted.name = name;
    adopted.publicKey = PEM::PublicKey(vaultKey.value(QStringLiteral("publicKey")).toString());
    adopted.vaultKey = vaultKey;
    m_accounts.insert(userId, adopted);
    m_accountOrder.append(userId);
}

void FakeVault::addCredential(
    const UserId& userId, const QString& serialNumber, const QByteArray& aesKey, const QString& keyName)
{
    const Account& owner = account(userId);
    const GCMObject<KeyEncryptionKey> sealed = encrypt(AESKey(aesKey), owner.kek, makeNonce());
    FakeKeyRegistry::Key key;
    key.serialNumber = serialNumber;
    key.name = keyName;
    key.sealedKEK = sealed.toJson();
    m_keys->putKey(userId, key);
}

void FakeVault::registerLock(const UserId& userId, const LockId& lockId)
{
    account(userId); // an unknown account throws
    m_keys->registerLock(userId, lockId);
}

void FakeVault::registerLogin(const UserId& userId, const LoginId& loginId)
{
    account(userId); // an unknown account throws
    m_keys->registerLogin(userId, loginId);
}

VaultObjectId FakeVault::addItem(
    const UserId& owner, const QJsonObject& payload, const std::optional<VaultObjectId>& credId)
{
    const AESKey itemKey(SecureRandom::randomBytes(16));
    return insertItem(owner, itemKey, sealPayload(itemKey, payload), credId);
}

VaultObjectId FakeVault::addSealedItem(const UserId& owner, const QByteArray& plaintext)
{
    const AESKey itemKey(SecureRandom::randomBytes(16));
    return insertItem(owner, itemKey, encrypt(itemKey, plaintext, makeNonce()).toJson(), std::nullopt);
}

VaultObjectId FakeVault::insertItem(const UserId& owner, const AESKey& itemKey, const QJsonObject& encryptedData,
    const std::optional<VaultObjectId>& credId)
{
    const Account& holder = account(owner);
    const VaultObjectId id = credId.value_or(VaultObjectId(LowercaseUUID()));
    Item item;
    item.owner = owner;
    item.users = QJsonArray { ownerEntry(holder) };
    item.packages.insert(owner, SharePackage(encrypt(holder.cek, itemKey, makeNonce())).toJson());
    item.encryptedData = encryptedData;
    m_items.insert(id, item);
    m_itemOrder.append(id);
    recordChange(owner, id, 0);
    return id;
}

void FakeVault::shareItem(const VaultObjectId& credId, const UserId& recipient, quint32 permission)
{
    Item& item = m_items[credId];
    const Account& owner = account(item.owner);
    const Account& receiver = account(recipient);
    const std::optional<AESKey> itemKey = openItemKey(item.packages.value(item.owner), owner);
    if (!itemKey) {
        throw std::invalid_argument("shareItem: the owner's copy does not open");
    }
    item.packages.insert(recipient, SharePackage(PEM::encrypt(receiver.publicKey, *itemKey)).toJson());
    item.users.append(
        QJsonObject { { QStringLiteral("userId"), recipient.uuidString() }, { QStringLiteral("email"), receiver.email },
            { QStringLiteral("name"), receiver.name }, { QStringLiteral("permission"), qint64(permission) } });
    recordChange(recipient, credId, 2);
}

void FakeVault::setKeySignature(const UserId& userId, KeySignature signature)
{
    account(userId).signature = signature;
}

QString FakeVault::servicePublicKey()
{
    return QString::fromLatin1(RsaPublicKey);
}

void FakeVault::addFriend(const UserId& userId, const UserId& friendId)
{
    account(friendId); // an unknown account throws
    account(userId).friends.append(friendId);
}

void FakeVault::addGroup(
    const CollectiveId& groupId, const QString& name, const UserId& admin, const QList<UserId>& members)
{
    for (const UserId& member : members) {
        account(member);
    }
    m_groups.insert(groupId, { name, admin, members });
    m_groupOrder.append(groupId);
}

void FakeVault::addGroupShareRequest(const UserId& admin, const CollectiveId& groupId, const UserId& member)
{
    const Account& joined = account(member);
    account(admin).groupShareRequests.append(QJsonObject { { QStringLiteral("groupId"), groupId.uuidString() },
        { QStringLiteral("userId"), member.uuidString() }, { QStringLiteral("email"), joined.email },
        { QStringLiteral("groupName"), m_groups.value(groupId).name } });
}

void FakeVault::setPin(const UserId& userId, const QString& pin)
{
    account(userId).pin = pin;
}

void FakeVault::setAppCanSendEmails(const UserId& userId, bool canSend)
{
    account(userId).appCanSendEmails = canSend;
}

std::optional<QString> FakeVault::pin(const UserId& userId) const
{
    return account(userId).pin;
}

void FakeVault::updateByAnotherClient(const VaultObjectId& credId, const QJsonObject& payload)
{
    Item& item = m_items[credId];
    const std::optional<AESKey> itemKey = openItemKey(item.packages.value(item.owner), account(item.owner));
    if (!itemKey) {
        throw std::invalid_argument("updateByAnotherClient: the owner's copy does not open");
    }
    item.encryptedData = sealPayload(*itemKey, payload);
    for (auto it = item.packages.cbegin(); it != item.packages.cend(); ++it) {
        recordChange(it.key(), credId, 1);
    }
}

void FakeVault::deleteByAnotherClient(const VaultObjectId& credId)
{
    const Item item = m_items.take(credId);
    m_itemOrder.removeAll(credId);
    for (auto it = item.packages.cbegin(); it != item.packages.cend(); ++it) {
        recordChange(it.key(), credId, -1);
    }
}

void FakeVault::expireSession(const VaultSessionId& sessionId)
{
    if (auto it = m_sessions.find(sessionId); it != m_sessions.end()) {
        it->expired = true;
    }
}

void FakeVault::expireSessions(const UserId& userId)
{
    for (Session& session : m_sessions) {
        if (session.userId == userId) {
            session.expired = true;
        }
    }
}

QList<VaultSessionId> FakeVault::sessions(const UserId& userId) const
{
    QList<VaultSessionId> ids;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (it->userId == userId && !it->expired) {
            ids.append(it.key());
        }
    }
    return ids;
}

void FakeVault::failNext(const QString& endpoint, int statusCode)
{
    failNext(endpoint, Response::envelope(statusCode));
}

void FakeVault::failNext(const QString& endpoint, const FakeWebService::Response& response)
{
    m_failures[endpoint].append(response);
}

void FakeVault::loseAnswerOfNext(const QString& endpoint, const FakeWebService::Response& response)
{
    m_lostAnswers[endpoint].append(response);
}

KeyEncryptionKey FakeVault::kek(const UserId& userId) const
{
    return account(userId).kek;
}

ContentEncryptionKey FakeVault::cek(const UserId& userId) const
{
    return account(userId).cek;
}

PEM::PrivateKey FakeVault::privateKey(const UserId& userId) const
{
    return account(userId).privateKey;
}

PEM::PublicKey FakeVault::publicKey(const UserId& userId) const
{
    return account(userId).publicKey;
}

Nonce FakeVault::privateKeyNonce(const UserId& userId) const
{
    return account(userId).privateKeyNonce;
}

QList<VaultObjectId> FakeVault::itemIds(const UserId& userId) const
{
    QList<VaultObjectId> ids;
    for (const VaultObjectId& id : m_itemOrder) {
        if (m_items.value(id).packages.contains(userId)) {
            ids.append(id);
        }
    }
    return ids;
}

QJsonObject FakeVault::package(const VaultObjectId& credId, const UserId& userId) const
{
    return m_items.value(credId).packages.value(userId);
}

std::optional<QJsonObject> FakeVault::payload(const VaultObjectId& credId, const UserId& userId) const
{
    const auto item = m_items.constFind(credId);
    if (item == m_items.cend() || !item->packages.contains(userId)) {
        return std::nullopt;
    }
    const std::optional<AESKey> itemKey = openItemKey(item->packages.value(userId), account(userId));
    if (!itemKey) {
        return std::nullopt;
    }
    try {
        const auto sealed = GCMObject<QByteArray>::fromJson(item->encryptedData);
        const QByteArray plain = decrypt(*itemKey, sealed);
        return QJsonDocument::fromJson(fakevault::fromUtf16LittleEndian(plain).toUtf8()).object();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

FakeVault::Account& FakeVault::account(const UserId& userId)
{
    const auto it = m_accounts.find(userId);
    if (it == m_accounts.end()) {
        throw std::invalid_argument("no such account " + userId.uuidString().toStdString());
    }
    return *it;
}

const FakeVault::Account& FakeVault::account(const UserId& userId) const
{
    const auto it = m_accounts.constFind(userId);
    if (it == m_accounts.cend()) {
        throw std::invalid_argument("no such account " + userId.uuidString().toStdString());
    }
    return *it;
}

FakeVault::Account* FakeVault::findAccount(const QJsonObject& body)
{
    const auto userId = fakevault::idIn<UserId>(body, QStringLiteral("userId"));
    if (!userId) {
        return nullptr;
    }
    const auto it = m_accounts.find(*userId);
    return it == m_accounts.end() ? nullptr : &*it;
}

FakeVault::Account* FakeVault::sessionAccount(const QJsonObject& body)
{
    Account* holder = findAccount(body);
    const auto token = fakevault::idIn<VaultSessionId>(body, QStringLiteral("token"));
    if (!holder || !token) {
        return nullptr;
    }
    const auto session = m_sessions.constFind(*token);
    if (session == m_sessions.cend() || session->expired || session->userId != holder->userId) {
        return nullptr;
    }
    return holder;
}

QJsonObject FakeVault::rawItem(const VaultObjectId& credId, const Item& item, const UserId& reader) const
{
    return { { QStringLiteral("credId"), credId.uuidString() }, { QStringLiteral("users"), item.users },
        { QStringLiteral("objKey"), item.packages.value(reader) },
        { QStringLiteral("encryptedData"), item.encryptedData } };
}

QJsonObject FakeVault::ownerEntry(const Account& owner) const
{
    return { { QStringLiteral("userId"), owner.userId.uuidString() }, { QStringLiteral("email"), owner.email },
        { QStringLiteral("name"), owner.name }, { QStringLiteral("permission"), qint64(fakevault::OwnerPermission) } };
}

void FakeVault::recordChange(const UserId& userId, const VaultObjectId& credId, int changeType)
{
    const auto it = m_accounts.find(userId);
    if (it == m_accounts.end()) {
        return;
    }
    // One second apart, so that every record has its own time and the order is fixed.
    const qint64 changedAt = fakevault::FirstChangeAt + 1000 * m_changeCount++;
    it->changes.append({ { QStringLiteral("credId"), credId.uuidString() },
        { QStringLiteral("changeType"), changeType }, { QStringLiteral("changedAt"), changedAt } });
}

QJsonObject FakeVault::sealPayload(const AESKey& itemKey, const QJsonObject& payload) const
{
    const QString text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return encrypt(itemKey, fakevault::utf16LittleEndian(text), makeNonce()).toJson();
}

std::optional<AESKey> FakeVault::openItemKey(const QJsonObject& package, const Account& reader) const
{
    // Both forms that clients write: the unused kind may be absent or an empty string.
    try {
        if (package.value(QStringLiteral("aes")).isObject()) {
            return decrypt(reader.cek, GCMObject<AESKey>::fromJson(package.value(QStringLiteral("aes")).toObject()));
        }
        const QString rsa = package.value(QStringLiteral("rsa")).toString();
        if (!rsa.isEmpty()) {
            return PEM::decrypt(reader.privateKey, Encrypted<AESKey>(QByteArray::fromBase64(rsa.toLatin1())));
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

FakeVault::Response FakeVault::getVaultKey(const QJsonObject& body)
{
    Account* holder = findAccount(body);
    if (!holder) {
        return Response::envelope(InvalidRequest);
    }
    const auto lockId = fakevault::idIn<LockId>(body, QStringLiteral("lockId"));
    const auto loginId = fakevault::idIn<LoginId>(body, QStringLiteral("loginId"));
    if (!lockId && !loginId) {
        return Response::envelope(InvalidRequest);
    }
    if ((lockId && !m_keys->hasLock(holder->userId, *lockId))
        || (!lockId && !m_keys->hasLogin(holder->userId, *loginId))) {
        return Response::envelope(UnknownLock);
    }
    const FakeKeyRegistry::Key* key = m_keys->key(holder->userId, body.value(QStringLiteral("keyId")).toString());
    if (!key || (lockId && key->removedFrom.contains(*lockId))) {
        return Response::envelope(UnknownKey);
    }
    // A key paired through the key service gets the bundle its own pairing uploaded.
    const QJsonObject vaultKey = key->vaultKey.isEmpty() ? holder->vaultKey : key->vaultKey;
    return Response::envelope(
        Success, { { QStringLiteral("KEK"), key->sealedKEK }, { QStringLiteral("vaultKey"), vaultKey } });
}

FakeVault::Response FakeVault::getVaultPublicKey(const QJsonObject& body)
{
    Account* holder = findAccount(body);
    if (!holder) {
        return Response::envelope(InvalidRequest);
    }
    return Response::envelope(Success, publicKeyFields(*holder));
}

QJsonObject FakeVault::publicKeyFields(const Account& holder) const
{
    QJsonObject fields { { QStringLiteral("rsaPublicKey"), holder.publicKey.rawValue() } };
    if (holder.signature == KeySignature::None) {
        return fields;
    }
    // The service signs the id and e-mail in lower case with the key text as it hands it out.
    const QString email
        = holder.signature == KeySignature::Wrong ? QStringLiteral("someone@else.example") : holder.email;
    const QString text
        = holder.userId.uuidString().toLower() + u'+' + email.toLower() + u'+' + holder.publicKey.rawValue();
    static const PEM::PrivateKey serviceKey = PEM::privateKeyFromString(QString::fromLatin1(RsaPrivateKeyPkcs1));
    fields.insert(QStringLiteral("signedKey"), fakevault::base64(PEM::sign(serviceKey, text.toUtf8())));
    return fields;
}

FakeVault::Response FakeVault::registerVaultSession(const QJsonObject& body)
{
    Account* holder = findAccount(body);
    const auto lockId = fakevault::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!holder || !lockId) {
        return Response::envelope(InvalidRequest);
    }
    if (!m_keys->hasLock(holder->userId, *lockId)) {
        return Response::envelope(UnknownLock);
    }
    const QByteArray challenge = SecureRandom::randomBytes(32);
    m_challenges.insert(holder->userId.uuidString() + lockId->uuidString(), challenge);
    return Response::envelope(Success, { { QStringLiteral("challenge"), fakevault::base64(challenge) } });
}

FakeVault::Response FakeVault::openVaultSession(const QJsonObject& body)
{
    Account* holder = findAccount(body);
    const auto lockId = fakevault::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!holder || !lockId) {
        return Response::envelope(InvalidRequest);
    }
    // A challenge answers one opening only.
    const QByteArray challenge = m_challenges.take(holder->userId.uuidString() + lockId->uuidString());
    const QByteArray signature
        = QByteArray::fromBase64(body.value(QStringLiteral("signedChallenge")).toString().toLatin1());
    if (challenge.isEmpty() || !verifySessionSignature(holder->publicKey.rawValue(), challenge, signature)) {
        return Response::envelope(InvalidRequest);
    }
    const VaultSessionId token { LowercaseUUID() };
    m_sessions.insert(token, { holder->userId, holder->changes.size(), false });
    return Response::envelope(Success, { { QStringLiteral("token"), token.uuidString() } });
}

FakeVault::Response FakeVault::getAllVaultObjects(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray items;
    for (const VaultObjectId& id : m_itemOrder) {
        const Item& item = m_items[id];
        if (item.packages.contains(holder->userId)) {
            items.append(rawItem(id, item, holder->userId));
        }
    }
    return Response::envelope(Success, { { QStringLiteral("vaultData"), items } });
}

FakeVault::Response FakeVault::getVaultObject(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray items;
    for (const QJsonValue& value : body.value(QStringLiteral("credIds")).toArray()) {
        const auto id = VaultObjectId::fromString(value.toString());
        if (id && m_items.contains(*id) && m_items[*id].packages.contains(holder->userId)) {
            items.append(rawItem(*id, m_items[*id], holder->userId));
        }
    }
    return Response::envelope(Success, { { QStringLiteral("vaultData"), items } });
}

FakeVault::Response FakeVault::getVaultObjectUsers(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto id = fakevault::idIn<VaultObjectId>(body, QStringLiteral("credId"));
    if (!id || !m_items.contains(*id) || !m_items[*id].packages.contains(holder->userId)) {
        return Response::envelope(InvalidRequest);
    }
    return Response::envelope(Success, { { QStringLiteral("users"), m_items[*id].users } });
}

FakeVault::Response FakeVault::createVaultObject(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray created;
    for (const QJsonValue& value : body.value(QStringLiteral("vaultObjects")).toArray()) {
        const QJsonObject raw = value.toObject();
        const auto id = fakevault::idIn<VaultObjectId>(raw, QStringLiteral("credId"));
        if (!id || m_items.contains(*id)) {
            continue;
        }
        Item item;
        item.owner = holder->userId;
        item.users = raw.value(QStringLiteral("users")).toArray();
        if (item.users.isEmpty()) {
            item.users.append(ownerEntry(*holder));
        }
        item.packages.insert(holder->userId, raw.value(QStringLiteral("objKey")).toObject());
        item.encryptedData = raw.value(QStringLiteral("encryptedData")).toObject();
        m_items.insert(*id, item);
        m_itemOrder.append(*id);
        recordChange(holder->userId, *id, 0);
        created.append(id->uuidString());
    }
    return Response::envelope(Success, { { QStringLiteral("credIds"), created } });
}

FakeVault::Response FakeVault::updateVaultObject(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray updated;
    for (const QJsonValue& value : body.value(QStringLiteral("vaultObjects")).toArray()) {
        const QJsonObject raw = value.toObject();
        const auto id = fakevault::idIn<VaultObjectId>(raw, QStringLiteral("credId"));
        if (!id || !m_items.contains(*id) || !m_items[*id].packages.contains(holder->userId)) {
            continue;
        }
        Item& item = m_items[*id];
        item.encryptedData = raw.value(QStringLiteral("encryptedData")).toObject();
        if (raw.value(QStringLiteral("objKey")).isObject()) {
            item.packages.insert(holder->userId, raw.value(QStringLiteral("objKey")).toObject());
        }
        for (auto it = item.packages.cbegin(); it != item.packages.cend(); ++it) {
            recordChange(it.key(), *id, 1);
        }
        updated.append(id->uuidString());
    }
    return Response::envelope(Success, { { QStringLiteral("credIds"), updated } });
}

FakeVault::Response FakeVault::deleteVaultObject(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray deleted;
    for (const QJsonValue& value : body.value(QStringLiteral("credIds")).toArray()) {
        const auto id = VaultObjectId::fromString(value.toString());
        // Only the owner deletes; a recipient drops its copy instead.
        if (!id || !m_items.contains(*id) || m_items[*id].owner != holder->userId) {
            continue;
        }
        deleteByAnotherClient(*id);
        deleted.append(id->uuidString());
    }
    return Response::envelope(Success, { { QStringLiteral("credIds"), deleted } });
}

FakeVault::Response FakeVault::dropVaultObject(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto id = fakevault::idIn<VaultObjectId>(body, QStringLiteral("credId"));
    if (!id || !m_items.contains(*id) || !m_items[*id].packages.contains(holder->userId)) {
        return Response::envelope(InvalidRequest);
    }
    Item& item = m_items[*id];
    item.packages.remove(holder->userId);
    for (qsizetype i = item.users.size() - 1; i >= 0; --i) {
        if (item.users[i].toObject().value(QStringLiteral("userId")).toString() == holder->userId.uuidString()) {
            item.users.removeAt(i);
        }
    }
    recordChange(holder->userId, *id, -2);
    return Response::envelope(Success);
}

FakeVault::Response FakeVault::vaultStatus(const QJsonObject& body)
{
    QJsonArray states;
    for (const QJsonValue& value : body.value(QStringLiteral("sessions")).toArray()) {
        const auto id = VaultSessionId::fromString(value.toString());
        if (!id || !m_sessions.contains(*id) || m_sessions[*id].expired) {
            continue; // the service leaves out what it does not know
        }
        const Session& session = m_sessions[*id];
        const Account& holder = account(session.userId);
        QJsonArray keyStates;
        for (const FakeKeyRegistry::Key& key : m_keys->keys(holder.userId)) {
            if (!key.name.isEmpty()) {
                keyStates.append(QJsonObject { { QStringLiteral("keyId"), key.serialNumber },
                    { QStringLiteral("keyName"), key.name }, { QStringLiteral("active"), !key.frozen },
                    { QStringLiteral("txPower"), 0 }, { QStringLiteral("firmwareVersion"), QString() } });
            }
        }
        QJsonArray changes;
        for (qsizetype i = session.firstChange; i < holder.changes.size(); ++i) {
            changes.append(holder.changes[i]);
        }
        states.append(QJsonObject { { QStringLiteral("userId"), holder.userId.uuidString() },
            { QStringLiteral("sessionId"), id->uuidString() },
            { QStringLiteral("appCanSendEmails"), holder.appCanSendEmails }, { QStringLiteral("keyStates"), keyStates },
            { QStringLiteral("changedCreds"), changes },
            { QStringLiteral("groupShareRequests"), holder.groupShareRequests } });
    }
    return Response::envelope(Success, { { QStringLiteral("vaultStates"), states } });
}

FakeVault::Response FakeVault::acceptShare(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto id = fakevault::idIn<VaultObjectId>(body, QStringLiteral("credId"));
    const QJsonObject package = body.value(QStringLiteral("objKey")).toObject();
    if (!id || !m_items.contains(*id) || !m_items[*id].packages.contains(holder->userId)
        || !openItemKey(package, *holder)) {
        return Response::envelope(InvalidRequest);
    }
    // The accepted form replaces the "rsa" package, as the client wrote it.
    m_items[*id].packages.insert(holder->userId, package);
    return Response::envelope(Success);
}

FakeVault::Response FakeVault::shareVaultObject(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto id = fakevault::idIn<VaultObjectId>(body, QStringLiteral("credId"));
    const auto recipient = fakevault::idIn<UserId>(body, QStringLiteral("recipientId"));
    const QJsonObject package = body.value(QStringLiteral("objKey")).toObject();
    if (!id || !recipient || !m_items.contains(*id) || !m_items[*id].packages.contains(holder->userId)
        || !m_accounts.contains(*recipient) || !openItemKey(package, account(*recipient))) {
        return Response::envelope(InvalidRequest);
    }
    Item& item = m_items[*id];
    const Account& receiver = account(*recipient);
    const qint64 permission = body.value(QStringLiteral("permission")).toInteger();
    // Permission 0 withdraws the recipient's copy; the entry stays, as the service keeps it.
    if (permission == 0) {
        item.packages.remove(*recipient);
    } else {
        item.packages.insert(*recipient, package);
    }
    const QJsonObject entry { { QStringLiteral("userId"), recipient->uuidString() },
        { QStringLiteral("email"), receiver.email }, { QStringLiteral("name"), receiver.name },
        { QStringLiteral("permission"), permission } };
    bool replaced = false;
    for (qsizetype i = 0; i < item.users.size() && !replaced; ++i) {
        if (item.users[i].toObject().value(QStringLiteral("userId")).toString() == recipient->uuidString()) {
            item.users[i] = entry;
            replaced = true;
        }
    }
    if (!replaced) {
        item.users.append(entry);
    }
    recordChange(holder->userId, *id, 2);
    recordChange(*recipient, *id, 2);
    return Response::envelope(Success);
}

FakeVault::Response FakeVault::twoFactorEnabled(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    return Response::envelope(holder->pin ? Success : NoPinSet);
}

FakeVault::Response FakeVault::twoFactorCheck(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    if (!holder->pin) {
        return Response::envelope(NoPinSet);
    }
    return Response::envelope(body.value(QStringLiteral("PIN")).toString() == *holder->pin ? Success : InvalidPin);
}

FakeVault::Response FakeVault::twoFactorSet(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const QString newPin = body.value(QStringLiteral("newPIN")).toString();
    if (newPin.isEmpty() || body.value(QStringLiteral("password")).toString().isEmpty()) {
        return Response::envelope(InvalidRequest);
    }
    holder->pin = newPin;
    return Response::envelope(Success);
}

FakeVault::Response FakeVault::enableSharing(const QJsonObject& body)
{
    const auto loginId = fakevault::idIn<LoginId>(body, QStringLiteral("loginId"));
    for (Account& holder : m_accounts) {
        if (loginId && m_keys->hasLogin(holder.userId, *loginId)) {
            holder.signature = KeySignature::Signed;
            return Response::envelope(Success);
        }
    }
    return Response::envelope(UserNotLoggedIn);
}

FakeVault::Response FakeVault::getAllFriends(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray friends;
    for (const UserId& id : std::as_const(holder->friends)) {
        const Account& other = account(id);
        friends.append(QJsonObject { { QStringLiteral("userId"), id.uuidString() },
            { QStringLiteral("email"), other.email }, { QStringLiteral("name"), other.name } });
    }
    return Response::envelope(Success, { { QStringLiteral("friends"), friends } });
}

FakeVault::Response FakeVault::getAllGroups(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonArray groups;
    for (const CollectiveId& id : std::as_const(m_groupOrder)) {
        const Group& group = m_groups[id];
        if (group.members.contains(holder->userId)) {
            const qint64 permission = group.admin == holder->userId ? 0x7FFFFFFF : 0;
            groups.append(QJsonObject { { QStringLiteral("name"), group.name },
                { QStringLiteral("permissions"), permission }, { QStringLiteral("groupId"), id.uuidString() } });
        }
    }
    return Response::envelope(Success, { { QStringLiteral("groups"), groups } });
}

FakeVault::Response FakeVault::getGroupUsers(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto id = fakevault::idIn<CollectiveId>(body, QStringLiteral("groupId"));
    if (!id || !m_groups.contains(*id) || !m_groups[*id].members.contains(holder->userId)) {
        return Response::envelope(-50); // invalid collective
    }
    QJsonArray users;
    for (const UserId& member : std::as_const(m_groups[*id].members)) {
        const Account& other = account(member);
        QJsonObject user = publicKeyFields(other);
        user.insert(QStringLiteral("publicKey"), user.take(QStringLiteral("rsaPublicKey")));
        user.insert(QStringLiteral("userId"), member.uuidString());
        user.insert(QStringLiteral("name"), other.name);
        user.insert(QStringLiteral("email"), other.email);
        users.append(user);
    }
    return Response::envelope(Success, { { QStringLiteral("users"), users } });
}

FakeVault::Response FakeVault::shareToGroup(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto groupId = fakevault::idIn<CollectiveId>(body, QStringLiteral("groupId"));
    const auto credId = fakevault::idIn<VaultObjectId>(body, QStringLiteral("credId"));
    if (!groupId || !credId || !m_groups.contains(*groupId) || !m_items.contains(*credId)
        || !m_items[*credId].packages.contains(holder->userId)) {
        return Response::envelope(InvalidRequest);
    }
    const Group& group = m_groups[*groupId];
    // Every key must open with its member's vault key before any is filed.
    QList<std::pair<UserId, QJsonObject>> accepted;
    for (const QJsonValue& value : body.value(QStringLiteral("users")).toArray()) {
        const QJsonObject entry = value.toObject();
        const auto member = fakevault::idIn<UserId>(entry, QStringLiteral("userId"));
        const QJsonObject package = entry.value(QStringLiteral("objKey")).toObject();
        if (!member || !group.members.contains(*member) || !openItemKey(package, account(*member))) {
            return Response::envelope(-502); // not approved for this group
        }
        accepted.append({ *member, package });
    }
    Item& item = m_items[*credId];
    for (const auto& [member, package] : accepted) {
        const Account& receiver = account(member);
        item.packages.insert(member, package);
        item.users.append(QJsonObject { { QStringLiteral("userId"), member.uuidString() },
            { QStringLiteral("email"), receiver.email }, { QStringLiteral("name"), receiver.name },
            { QStringLiteral("permission"), 1 } });
        m_groupShares[*credId].append(member);
        recordChange(member, *credId, 2);
    }
    return Response::envelope(Success);
}

FakeVault::Response FakeVault::initiateShareToNewGroupUser(const QJsonObject& body)
{
    Account* holder = sessionAccount(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto groupId = fakevault::idIn<CollectiveId>(body, QStringLiteral("groupId"));
    const auto recipient = fakevault::idIn<UserId>(body, QStringLiteral("recipientId"));
    if (!groupId || !recipient || !m_groups.contains(*groupId) || m_groups[*groupId].admin != holder->userId) {
        return Response::envelope(-54); // unauthorized permission
    }
    // The request is answered either way; the items shared with the group's members come back to share.
    QJsonArray& requests = holder->groupShareRequests;
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        const QJsonObject request = requests[i].toObject();
        if (request.value(QStringLiteral("groupId")).toString() == groupId->uuidString()
            && request.value(QStringLiteral("userId")).toString() == recipient->uuidString()) {
            requests.removeAt(i);
        }
    }
    QJsonArray items;
    if (body.value(QStringLiteral("willShare")).toBool()) {
        for (const VaultObjectId& id : std::as_const(m_itemOrder)) {
            const Item& item = m_items[id];
            if (item.owner == holder->userId && m_groupShares.contains(id)) {
                items.append(rawItem(id, item, holder->userId));
            }
        }
    }
    return Response::envelope(Success, { { QStringLiteral("vaultObjects"), items } });
}

} // namespace quillmar::test
