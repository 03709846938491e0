#include "tests/support/FakeKeyService.h"

#include <memory>
#include <stdexcept>

#include <openssl/encoder.h>
#include <openssl/evp.h>

#include <QFile>
#include <QJsonArray>

#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Crypto/VaultKey.h"
#include "tests/support/FakeVault.h"
#include "tests/support/SessionSignature.h"

namespace quillmar::test {

namespace fakekeys {

template <typename Id> std::optional<Id> idIn(const QJsonObject& body, const QString& key)
{
    return Id::fromString(body.value(key).toString());
}

QByteArray readFixture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::invalid_argument("missing fixture " + path.toStdString());
    }
    return file.readAll();
}

// A fresh P-256 private key as a SEC 1 ECPrivateKey in DER, made by OpenSSL rather than by the
// client's code, so the client's reading of it is checked against an independent writer.
QByteArray newSec1PrivateKey()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    if (!key) {
        throw std::runtime_error("P-256 key generation failed");
    }
    std::unique_ptr<OSSL_ENCODER_CTX, decltype(&OSSL_ENCODER_CTX_free)> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(key.get(), EVP_PKEY_KEYPAIR, "DER", "type-specific", nullptr),
        &OSSL_ENCODER_CTX_free);
    unsigned char* data = nullptr;
    size_t length = 0;
    if (!encoder || OSSL_ENCODER_to_data(encoder.get(), &data, &length) != 1) {
        throw std::runtime_error("SEC 1 encoding failed");
    }
    QByteArray der(reinterpret_cast<const char*>(data), qsizetype(length));
    OPENSSL_free(data);
    return der;
}

QString serialText(int number)
{
    return QStringLiteral("5E:00:00:00:%1:%2")
        .arg((number >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(number & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool hasExactly(const QJsonObject& body, QStringList keys)
{
    QStringList present = body.keys();
    present.sort();
    keys.sort();
    return present == keys;
}

} // namespace fakekeys

FakeKeyService::FakeKeyService(FakeWebService& service, QObject* parent)
    : FakeKeyService(service, std::make_shared<FakeKeyRegistry>(), parent)
{
}

FakeKeyService::FakeKeyService(FakeWebService& service, std::shared_ptr<FakeKeyRegistry> keys, QObject* parent)
    : QObject(parent)
    , m_keys(std::move(keys))
{
    const auto add = [&](const QByteArray& method, const QString& endpoint, Route route, bool passOn = false) {
        const QString path = QStringLiteral("/api/") + endpoint;
        const FakeWebService::Handler previous = passOn ? service.handler(method, path) : FakeWebService::Handler();
        service.on(method, path, [this, endpoint, route, previous](const Request& request) -> Response {
            const QJsonObject body = request.json();
            // Requests about accounts made elsewhere, or whose vault was handed over, go to the
            // routes that served them before.
            if (previous) {
                const auto userId = fakekeys::idIn<UserId>(body, QStringLiteral("userId"));
                if (userId && (!m_accounts.contains(*userId) || m_accounts.value(*userId).vaultHandedOver)) {
                    return previous(request);
                }
            }
            QList<int>& queued = m_failures[endpoint];
            if (!queued.isEmpty()) {
                return Response::envelope(queued.takeFirst());
            }
            try {
                return route(*this, body);
            } catch (const std::exception&) {
                return Response::envelope(InvalidRequest);
            }
        });
    };
    add("POST", QStringLiteral("dezuziduze/get-key-sn"), &FakeKeyService::getKeySerialNumber);
    add("POST", QStringLiteral("dezuziduze/ready-to-pair"), &FakeKeyService::readyToPair);
    add("POST", QStringLiteral("dezuziduze/get-pair-status"), &FakeKeyService::getPairStatus);
    add("POST", QStringLiteral("get-key-name"), &FakeKeyService::getKeyName);
    add("POST", QStringLiteral("initiate-pair"), &FakeKeyService::initiatePair);
    add("POST", QStringLiteral("remove-key-from-lock"), &FakeKeyService::removeKeyFromLock);
    add("PUT", QStringLiteral("register-lock-install"), &FakeKeyService::registerLock);
    add("PUT", QStringLiteral("pair"), &FakeKeyService::pair);
    add("POST", QStringLiteral("set-key-name"), &FakeKeyService::setKeyName);
    add("POST", QStringLiteral("enable-key"),
        [](FakeKeyService& fake, const QJsonObject& body) { return fake.setKeyFrozen(body, false); });
    add("POST", QStringLiteral("disable-key"),
        [](FakeKeyService& fake, const QJsonObject& body) { return fake.setKeyFrozen(body, true); });
    add("POST", QStringLiteral("set-email-preferences"), &FakeKeyService::setEmailPreferences);
    add("POST", QStringLiteral("send-nonce"), &FakeKeyService::sendNonce);
    add("POST", QStringLiteral("check-nonce"), &FakeKeyService::checkNonce);
    add("POST", QStringLiteral("get-vault-key"), &FakeKeyService::getVaultKey, true);
    add("POST", QStringLiteral("get-vault-public-key"), &FakeKeyService::getVaultPublicKey, true);
    add("POST", QStringLiteral("register-vault-session"), &FakeKeyService::registerVaultSession, true);
    add("POST", QStringLiteral("open-vault-session"), &FakeKeyService::openVaultSession, true);
    add("POST", QStringLiteral("recovery/get-recovery-key"), &FakeKeyService::getRecoveryKey);
    add("POST", QStringLiteral("recovery/create-recovery-key"), &FakeKeyService::createRecoveryKey);
    add("POST", QStringLiteral("recovery/delete-recovery-key"), &FakeKeyService::deleteRecoveryKey);
    add("POST", QStringLiteral("enable-sharing"), &FakeKeyService::enableSharing);
    add("POST", QStringLiteral("group/get-all"), &FakeKeyService::getAllGroups, true);
    add("POST", QStringLiteral("friends/get-all"), &FakeKeyService::getAllFriends, true);
    add("POST", QStringLiteral("share-vault-object-to-group"), &FakeKeyService::shareToGroup, true);
}

LoginResponse FakeKeyService::seedAccountWithoutVault(const QString& email, const std::optional<UserId>& userId)
{
    Account created;
    created.login = LoginResponse { email, QStringLiteral("Seeded User"), LoginId(LowercaseUUID()),
        userId.value_or(UserId(LowercaseUUID())) };
    m_keys->registerLogin(created.login.userId, created.login.loginId);
    m_accounts.insert(created.login.userId, created);
    return created.login;
}

FakeKeyService::VaultedSeed FakeKeyService::seedVaultedAccount(const QString& email)
{
    const LoginResponse login = seedAccountWithoutVault(email);
    Account& holder = account(login.userId);
    const QString path = QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/vault-rsa-1");
    const PEM::PublicKey publicKey(QString::fromLatin1(fakekeys::readFixture(path + QStringLiteral(".pub.pem"))));
    const PEM::PrivateKey privateKey
        = PEM::privateKeyFromString(QString::fromLatin1(fakekeys::readFixture(path + QStringLiteral(".pem"))));
    const auto kek = makeAESKey<KeyEncryptionKey>();
    const auto cek = makeAESKey<ContentEncryptionKey>();
    holder.publicKey = publicKey.rawValue();
    holder.vaultKey = VaultKey(publicKey, privateKey, kek, cek, makeNonce()).toJson();
    holder.seededKek = kek;
    const RecoveryKey recoveryKey(SecureRandom::randomBytes(16));
    holder.recoveryRecord = encrypt(recoveryKey, kek, makeNonce()).toJson();
    return { login, recoveryKey };
}

void FakeKeyService::addKey(const UserId& userId, const QString& serialNumber, const QByteArray& aesKey,
    const LockId& lockId, const QString& keyName)
{
    Account& holder = account(userId);
    if (!holder.seededKek) {
        throw std::invalid_argument("addKey: the account has no seeded vault");
    }
    FakeKeyRegistry::Key key;
    key.serialNumber = serialNumber;
    key.name = keyName;
    key.sealedKEK = encrypt(AESKey(aesKey), *holder.seededKek, makeNonce()).toJson();
    m_keys->putKey(userId, key);
    m_keys->registerLock(userId, lockId);
}

QByteArray FakeKeyService::pairingKey(const QString& serialNumber)
{
    const QString keyId = serialNumber.toUpper();
    if (!m_pairingKeys.contains(keyId)) {
        m_pairingKeys.insert(keyId, fakekeys::newSec1PrivateKey());
    }
    return m_pairingKeys.value(keyId);
}

void FakeKeyService::failNext(const QString& endpoint, int statusCode)
{
    m_failures[endpoint].append(statusCode);
}

void FakeKeyService::freezeKey(const UserId& userId, const QString& serialNumber)
{
    FakeKeyRegistry::Key* key = m_keys->key(userId, serialNumber);
    if (!key) {
        throw std::invalid_argument("freezeKey: no such key");
    }
    key->frozen = true;
}

bool FakeKeyService::hasVault(const UserId& userId) const
{
    return !account(userId).publicKey.isEmpty();
}

QJsonObject FakeKeyService::vaultKey(const UserId& userId) const
{
    return account(userId).vaultKey;
}

KeyEncryptionKey FakeKeyService::seededKek(const UserId& userId) const
{
    return account(userId).seededKek.value();
}

QJsonObject FakeKeyService::sealedKek(const UserId& userId, const QString& serialNumber) const
{
    const FakeKeyRegistry::Key* key = m_keys->key(userId, serialNumber);
    return key ? key->sealedKEK : QJsonObject();
}

QString FakeKeyService::keyName(const UserId& userId, const QString& serialNumber) const
{
    const FakeKeyRegistry::Key* key = m_keys->key(userId, serialNumber);
    return key ? key->name : QString();
}

std::optional<int> FakeKeyService::keyFirmwareVersion(const UserId& userId, const QString& serialNumber) const
{
    const FakeKeyRegistry::Key* key = m_keys->key(userId, serialNumber);
    return key ? std::optional<int>(key->firmwareVersion) : std::nullopt;
}

QSet<LockId> FakeKeyService::locks(const UserId& userId) const
{
    return m_keys->locks(userId);
}

QJsonObject FakeKeyService::recoveryRecord(const UserId& userId) const
{
    return account(userId).recoveryRecord;
}

FakeKeyService::Account* FakeKeyService::byLogin(const QJsonObject& body)
{
    const std::optional<UserId> owner = loginOwner(body);
    if (!owner || !m_accounts.contains(*owner)) {
        return nullptr;
    }
    return &account(*owner);
}

std::optional<UserId> FakeKeyService::loginOwner(const QJsonObject& body) const
{
    const auto loginId = fakekeys::idIn<LoginId>(body, QStringLiteral("loginId"));
    return loginId ? m_keys->loginOwner(*loginId) : std::nullopt;
}

FakeKeyRegistry::Key* FakeKeyService::loginKey(const QJsonObject& body)
{
    const std::optional<UserId> owner = loginOwner(body);
    return owner ? m_keys->key(*owner, body.value(QStringLiteral("keyId")).toString()) : nullptr;
}

FakeKeyService::Account* FakeKeyService::byUser(const QJsonObject& body)
{
    const auto userId = fakekeys::idIn<UserId>(body, QStringLiteral("userId"));
    if (!userId || !m_accounts.contains(*userId)) {
        return nullptr;
    }
    return &account(*userId);
}

FakeKeyService::Account* FakeKeyService::bySession(const QJsonObject& body)
{
    Account* holder = byUser(body);
    const auto token = fakekeys::idIn<VaultSessionId>(body, QStringLiteral("token"));
    if (!holder || !token) {
        return nullptr;
    }
    const bool live = holder->vaultHandedOver ? m_vault->sessions(holder->login.userId).contains(*token)
                                              : m_sessions.value(*token) == holder->login.userId;
    return live ? holder : nullptr;
}

FakeKeyService::Account& FakeKeyService::account(const UserId& userId)
{
    const auto it = m_accounts.find(userId);
    if (it == m_accounts.end()) {
        throw std::invalid_argument("no such account");
    }
    return *it;
}

const FakeKeyService::Account& FakeKeyService::account(const UserId& userId) const
{
    const auto it = m_accounts.constFind(userId);
    if (it == m_accounts.cend()) {
        throw std::invalid_argument("no such account");
    }
    return *it;
}

FakeKeyService::Response FakeKeyService::getKeySerialNumber(const QJsonObject& body)
{
    if (!loginOwner(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    if (m_issuedSerials.size() >= m_serialNumberLimit) {
        return Response::envelope(TooManySN);
    }
    const QString serial = fakekeys::serialText(m_issuedSerials.size() + 1);
    m_issuedSerials.append(serial);
    return Response::envelope(Success, { { QStringLiteral("keySn"), serial } });
}

FakeKeyService::Response FakeKeyService::initiatePair(const QJsonObject& body)
{
    if (!loginOwner(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    if (!fakekeys::hasExactly(body, { "loginId", "keyId", "isFirstTime" })) {
        return Response::envelope(InvalidRequest);
    }
    // One pairing key per key: an additional pairing must agree on the key the key already holds.
    const QByteArray der = m_privKeyOverride.value_or(pairingKey(body.value(u"keyId").toString()));
    QByteArray text = der.toBase64();
    if (m_privKeyLineBreaks) {
        QByteArray wrapped;
        for (qsizetype at = 0; at < text.size(); at += 64) {
            wrapped += text.mid(at, 64) + "\r\n";
        }
        text = wrapped;
    }
    return Response::envelope(Success, { { QStringLiteral("privKey"), QString::fromLatin1(text) } });
}

FakeKeyService::Response FakeKeyService::registerLock(const QJsonObject& body)
{
    const std::optional<UserId> owner = loginOwner(body);
    if (!owner) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    // The service reads the system from the "macOS " prefix.
    if (!lockId || !fakekeys::hasExactly(body, { "loginId", "lockId", "os", "hardwareName" })
        || !body.value(QStringLiteral("os")).toString().startsWith(QStringLiteral("macOS "))) {
        return Response::envelope(InvalidRequest);
    }
    m_keys->registerLock(*owner, *lockId);
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::pair(const QJsonObject& body)
{
    const std::optional<UserId> owner = loginOwner(body);
    if (!owner) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!lockId
        || !fakekeys::hasExactly(body,
            { "loginId", "lockId", "keyId", "keyName", "keyFirmwareVersion", "KEK", "vaultKey", "isFirstTime" })) {
        return Response::envelope(InvalidRequest);
    }
    if (!m_keys->hasLock(*owner, *lockId)) {
        return Response::envelope(UnknownLock);
    }
    const QJsonObject vaultKey = body.value(QStringLiteral("vaultKey")).toObject();
    const auto own = m_accounts.find(*owner);
    if (own != m_accounts.end() && own->publicKey.isEmpty()) {
        // The first pairing of an account brings its vault.
        own->publicKey = vaultKey.value(QStringLiteral("publicKey")).toString();
        own->vaultKey = vaultKey;
        if (m_vault) {
            m_vault->adoptAccount(*owner, own->login.email, own->login.name, vaultKey);
            own->vaultHandedOver = true;
        }
    }
    FakeKeyRegistry::Key key;
    key.serialNumber = body.value(QStringLiteral("keyId")).toString();
    key.name = body.value(QStringLiteral("keyName")).toString();
    key.firmwareVersion = body.value(QStringLiteral("keyFirmwareVersion")).toInt();
    key.sealedKEK = body.value(QStringLiteral("KEK")).toObject();
    key.vaultKey = vaultKey;
    m_keys->putKey(*owner, key);
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::readyToPair(const QJsonObject& body)
{
    return Response::envelope(loginOwner(body) ? Success : UserNotLoggedIn);
}

FakeKeyService::Response FakeKeyService::getPairStatus(const QJsonObject& body)
{
    const std::optional<UserId> owner = loginOwner(body);
    if (!owner) {
        return Response::envelope(UserNotLoggedIn);
    }
    // Until the lock application has registered a computer for the account there is nothing to pair.
    const QSet<LockId> locks = m_keys->locks(*owner);
    if (locks.isEmpty()) {
        return Response::envelope(UnknownLock);
    }
    return Response::envelope(
        Success, { { QStringLiteral("0"), QJsonObject { { QStringLiteral("id"), locks.cbegin()->uuidString() } } } });
}

FakeKeyService::Response FakeKeyService::getKeyName(const QJsonObject& body)
{
    if (!loginOwner(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    const FakeKeyRegistry::Key* key = loginKey(body);
    if (!key) {
        return Response::envelope(UnknownKey);
    }
    return Response::envelope(Success, { { QStringLiteral("name"), key->name } });
}

FakeKeyService::Response FakeKeyService::removeKeyFromLock(const QJsonObject& body)
{
    const std::optional<UserId> owner = loginOwner(body);
    if (!owner) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!lockId) {
        return Response::envelope(InvalidRequest);
    }
    // The key leaves this lock only: a logout or a key removed on one computer leaves it to the others.
    return Response::envelope(m_keys->removeKeyFromLock(*owner, body.value(QStringLiteral("keyId")).toString(), *lockId)
            ? Success
            : UnknownKey);
}

FakeKeyService::Response FakeKeyService::setKeyName(const QJsonObject& body)
{
    if (!loginOwner(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    FakeKeyRegistry::Key* key = loginKey(body);
    if (!key) {
        return Response::envelope(UnknownKey);
    }
    key->name = body.value(QStringLiteral("newKeyName")).toString();
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::setKeyFrozen(const QJsonObject& body, bool frozen)
{
    if (!loginOwner(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    FakeKeyRegistry::Key* key = loginKey(body);
    if (!key) {
        return Response::envelope(UnknownKey);
    }
    key->frozen = frozen;
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::setEmailPreferences(const QJsonObject& body)
{
    for (Account& holder : m_accounts) {
        if (holder.login.email == body.value(QStringLiteral("email")).toString()) {
            if (!body.value(QStringLiteral("canSendEmails")).isBool()) {
                return Response::envelope(InvalidRequest);
            }
            holder.canSendEmails = body.value(QStringLiteral("canSendEmails")).toBool();
            return Response::envelope(Success);
        }
    }
    return Response::envelope(UserNotLoggedIn);
}

FakeKeyService::Response FakeKeyService::sendNonce(const QJsonObject& body)
{
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    const FakeKeyRegistry::Key* key
        = lockId ? m_keys->keyAtLock(*lockId, body.value(QStringLiteral("keyId")).toString()) : nullptr;
    if (!key) {
        return Response::envelope(UnknownKey);
    }
    if (key->frozen) {
        return Response::envelope(FrozenKeyAccessDenied);
    }
    m_acceptedNonces.insert(body.value(QStringLiteral("nonce")).toString());
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::checkNonce(const QJsonObject& body)
{
    // The extension's question: did the application register this nonce for one of its keys?
    const QString nonce = body.value(QStringLiteral("nonce")).toString();
    return Response::envelope(!nonce.isEmpty() && m_acceptedNonces.contains(nonce) ? Success : NoNonce);
}

FakeKeyService::Response FakeKeyService::getVaultKey(const QJsonObject& body)
{
    Account* holder = byUser(body);
    if (!holder) {
        return Response::envelope(InvalidRequest);
    }
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    const auto loginId = fakekeys::idIn<LoginId>(body, QStringLiteral("loginId"));
    if (!lockId && !loginId) {
        return Response::envelope(InvalidRequest);
    }
    const UserId userId = holder->login.userId;
    if ((lockId && !m_keys->hasLock(userId, *lockId)) || (!lockId && !m_keys->hasLogin(userId, *loginId))) {
        return Response::envelope(UnknownLock);
    }
    const FakeKeyRegistry::Key* key = m_keys->key(userId, body.value(QStringLiteral("keyId")).toString());
    if (holder->publicKey.isEmpty() || !key || (lockId && key->removedFrom.contains(*lockId))) {
        return Response::envelope(UnknownKey);
    }
    // Each key gets the bundle its own pairing uploaded, so a pairing that sent a broken bundle shows.
    const QJsonObject vaultKey = key->vaultKey.isEmpty() ? holder->vaultKey : key->vaultKey;
    return Response::envelope(
        Success, { { QStringLiteral("KEK"), key->sealedKEK }, { QStringLiteral("vaultKey"), vaultKey } });
}

FakeKeyService::Response FakeKeyService::getVaultPublicKey(const QJsonObject& body)
{
    Account* holder = byUser(body);
    if (!holder) {
        return Response::envelope(InvalidRequest);
    }
    if (holder->publicKey.isEmpty()) {
        return Response::envelope(UnknownKey);
    }
    return Response::envelope(Success, { { QStringLiteral("rsaPublicKey"), holder->publicKey } });
}

FakeKeyService::Response FakeKeyService::registerVaultSession(const QJsonObject& body)
{
    Account* holder = byUser(body);
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!holder || !lockId) {
        return Response::envelope(InvalidRequest);
    }
    if (!m_keys->hasLock(holder->login.userId, *lockId)) {
        return Response::envelope(UnknownLock);
    }
    const QByteArray challenge = SecureRandom::randomBytes(32);
    m_challenges.insert(holder->login.userId.uuidString() + lockId->uuidString(), challenge);
    return Response::envelope(Success, { { QStringLiteral("challenge"), QString::fromLatin1(challenge.toBase64()) } });
}

FakeKeyService::Response FakeKeyService::openVaultSession(const QJsonObject& body)
{
    Account* holder = byUser(body);
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!holder || !lockId) {
        return Response::envelope(InvalidRequest);
    }
    // A challenge answers one opening only.
    const QByteArray challenge = m_challenges.take(holder->login.userId.uuidString() + lockId->uuidString());
    const QByteArray signature
        = QByteArray::fromBase64(body.value(QStringLiteral("signedChallenge")).toString().toLatin1());
    if (challenge.isEmpty() || !verifySessionSignature(holder->publicKey, challenge, signature)) {
        return Response::envelope(InvalidRequest);
    }
    const VaultSessionId token { LowercaseUUID() };
    m_sessions.insert(token, holder->login.userId);
    ++m_openedSessions;
    return Response::envelope(Success, { { QStringLiteral("token"), token.uuidString() } });
}

FakeKeyService::Response FakeKeyService::getRecoveryKey(const QJsonObject& body)
{
    Account* holder = body.contains(QStringLiteral("token")) ? bySession(body) : byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    if (holder->recoveryRecord.isEmpty() || holder->publicKey.isEmpty()) {
        return Response::envelope(InvalidRequest);
    }
    return Response::envelope(Success,
        { { QStringLiteral("KEK"), holder->recoveryRecord }, { QStringLiteral("vaultKey"), holder->vaultKey } });
}

FakeKeyService::Response FakeKeyService::createRecoveryKey(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    if (!body.value(QStringLiteral("kek")).isObject()) {
        return Response::envelope(InvalidRequest);
    }
    holder->recoveryRecord = body.value(QStringLiteral("kek")).toObject();
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::deleteRecoveryKey(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    holder->recoveryRecord = {};
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::enableSharing(const QJsonObject& body)
{
    return Response::envelope(loginOwner(body) ? Success : UserNotLoggedIn);
}

FakeKeyService::Response FakeKeyService::getAllGroups(const QJsonObject& body)
{
    if (!bySession(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    return Response::envelope(Success, { { QStringLiteral("groups"), QJsonArray() } });
}

FakeKeyService::Response FakeKeyService::getAllFriends(const QJsonObject& body)
{
    if (!bySession(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    return Response::envelope(Success, { { QStringLiteral("friends"), QJsonArray() } });
}

FakeKeyService::Response FakeKeyService::shareToGroup(const QJsonObject& body)
{
    return Response::envelope(bySession(body) ? Success : UserNotLoggedIn);
}

} // namespace quillmar::test
