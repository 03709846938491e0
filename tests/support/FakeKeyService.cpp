#include "tests/support/FakeKeyService.h"

#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QFile>
#include <QJsonArray>

#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Crypto/VaultKey.h"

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

// The service's own check of a session signature: SHA-512 RSASSA-PKCS1-v1_5 under the account's
// public key, with OpenSSL directly.
bool verifySignature(const QString& publicKeyPem, const QByteArray& message, const QByteArray& signature)
{
    const QByteArray pem = publicKeyPem.toLatin1();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!bio) {
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha512(), nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
        == 1;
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
    : QObject(parent)
{
    const auto add = [&](const QByteArray& method, const QString& endpoint, Route route, bool passOn = false) {
        const QString path = QStringLiteral("/api/") + endpoint;
        const FakeWebService::Handler previous = passOn ? service.handler(method, path) : FakeWebService::Handler();
        service.on(method, path, [this, endpoint, route, previous](const Request& request) -> Response {
            const QJsonObject body = request.json();
            // Requests about accounts made elsewhere go to the routes that served them before.
            if (previous) {
                const auto userId = fakekeys::idIn<UserId>(body, QStringLiteral("userId"));
                if (userId && (!m_accounts.contains(*userId) || m_accounts.value(*userId).foreign)) {
                    return previous(request);
                }
            }
            QList<int>& queued = m_failures[endpoint];
            if (!queued.isEmpty()) {
                return Response::envelope(queued.takeFirst());
            }
            try {
                return (this->*route)(body);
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
    add("POST", QStringLiteral("enable-key"), &FakeKeyService::enableKey);
    add("POST", QStringLiteral("disable-key"), &FakeKeyService::disableKey);
    add("POST", QStringLiteral("set-email-preferences"), &FakeKeyService::setEmailPreferences);
    add("POST", QStringLiteral("send-nonce"), &FakeKeyService::sendNonce);
    add("POST", QStringLiteral("get-vault-key"), &FakeKeyService::getVaultKey, true);
    add("POST", QStringLiteral("get-vault-public-key"), &FakeKeyService::getVaultPublicKey, true);
    add("POST", QStringLiteral("register-vault-session"), &FakeKeyService::registerVaultSession, true);
    add("POST", QStringLiteral("open-vault-session"), &FakeKeyService::openVaultSession, true);
    add("POST", QStringLiteral("recovery/get-recovery-key"), &FakeKeyService::getRecoveryKey);
    add("POST", QStringLiteral("recovery/create-recovery-key"), &FakeKeyService::createRecoveryKey);
    add("POST", QStringLiteral("recovery/delete-recovery-key"), &FakeKeyService::deleteRecoveryKey);
    add("POST", QStringLiteral("enable-sharing"), &FakeKeyService::enableSharing);
    add("POST", QStringLiteral("group/get-all"), &FakeKeyService::getAllGroups);
    add("POST", QStringLiteral("friends/get-all"), &FakeKeyService::getAllFriends);
    add("POST", QStringLiteral("share-vault-object-to-group"), &FakeKeyService::shareToGroup);
}

LoginResponse FakeKeyService::seedAccountWithoutVault(const QString& email)
{
    Account created;
    created.login
        = LoginResponse { email, QStringLiteral("Seeded User"), LoginId(LowercaseUUID()), UserId(LowercaseUUID()) };
    created.logins.insert(created.login.loginId);
    m_loginOwners.insert(created.login.loginId, created.login.userId);
    m_accounts.insert(created.login.userId, created);
    return created.login;
}

void FakeKeyService::addForeignAccount(
    const UserId& userId, const QString& publicKey, std::function<bool(const LoginId&)> issuedLogin)
{
    Account foreign;
    foreign.login.userId = userId;
    // A vault exists: a pairing is recorded, never taken for the vault's first.
    foreign.publicKey = publicKey;
    foreign.foreign = true;
    foreign.issuedLogin = std::move(issuedLogin);
    m_accounts.insert(userId, foreign);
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
    KeyRecord record;
    record.serialNumber = serialNumber;
    record.name = keyName;
    record.sealedKEK = encrypt(AESKey(aesKey), *holder.seededKek, makeNonce()).toJson();
    holder.keys.insert(serialNumber.toUpper(), record);
    holder.locks.insert(lockId);
}

void FakeKeyService::failNext(const QString& endpoint, int statusCode)
{
    m_failures[endpoint].append(statusCode);
}

void FakeKeyService::freezeKey(const UserId& userId, const QString& serialNumber)
{
    account(userId).keys[serialNumber.toUpper()].frozen = true;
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
    return account(userId).keys.value(serialNumber.toUpper()).sealedKEK;
}

QString FakeKeyService::keyName(const UserId& userId, const QString& serialNumber) const
{
    return account(userId).keys.value(serialNumber.toUpper()).name;
}

std::optional<int> FakeKeyService::keyFirmwareVersion(const UserId& userId, const QString& serialNumber) const
{
    const auto& keys = account(userId).keys;
    const auto it = keys.constFind(serialNumber.toUpper());
    return it == keys.cend() ? std::nullopt : std::optional<int>(it->firmwareVersion);
}

QSet<LockId> FakeKeyService::locks(const UserId& userId) const
{
    return account(userId).locks;
}

QJsonObject FakeKeyService::recoveryRecord(const UserId& userId) const
{
    return account(userId).recoveryRecord;
}

FakeKeyService::Account* FakeKeyService::byLogin(const QJsonObject& body)
{
    const auto loginId = fakekeys::idIn<LoginId>(body, QStringLiteral("loginId"));
    if (!loginId) {
        return nullptr;
    }
    if (!m_loginOwners.contains(*loginId)) {
        for (Account& foreign : m_accounts) {
            if (foreign.foreign && foreign.issuedLogin && foreign.issuedLogin(*loginId)) {
                return &foreign;
            }
        }
        return nullptr;
    }
    return &account(m_loginOwners.value(*loginId));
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
    if (!holder || !token || m_sessions.value(*token) != holder->login.userId) {
        return nullptr;
    }
    return holder;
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
    if (!byLogin(body)) {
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
    if (!byLogin(body)) {
        return Response::envelope(UserNotLoggedIn);
    }
    if (!fakekeys::hasExactly(body, { "loginId", "keyId", "isFirstTime" })) {
        return Response::envelope(InvalidRequest);
    }
    const QByteArray der = m_privKeyOverride.value_or(fakekeys::newSec1PrivateKey());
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
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    // The service reads the system from the "macOS " prefix.
    if (!lockId || !fakekeys::hasExactly(body, { "loginId", "lockId", "os", "hardwareName" })
        || !body.value(QStringLiteral("os")).toString().startsWith(QStringLiteral("macOS "))) {
        return Response::envelope(InvalidRequest);
    }
    holder->locks.insert(*lockId);
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::pair(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto lockId = fakekeys::idIn<LockId>(body, QStringLiteral("lockId"));
    if (!lockId
        || !fakekeys::hasExactly(body,
            { "loginId", "lockId", "keyId", "keyName", "keyFirmwareVersion", "KEK", "vaultKey", "isFirstTime" })) {
        return Response::envelope(InvalidRequest);
    }
    if (!holder->locks.contains(*lockId)) {
        return Response::envelope(UnknownLock);
    }
    const QJsonObject vaultKey = body.value(QStringLiteral("vaultKey")).toObject();
    if (holder->publicKey.isEmpty()) {
        // The first pairing of an account brings its vault.
        holder->publicKey = vaultKey.value(QStringLiteral("publicKey")).toString();
        holder->vaultKey = vaultKey;
    }
    KeyRecord record;
    record.serialNumber = body.value(QStringLiteral("keyId")).toString();
    record.name = body.value(QStringLiteral("keyName")).toString();
    record.firmwareVersion = body.value(QStringLiteral("keyFirmwareVersion")).toInt();
    record.sealedKEK = body.value(QStringLiteral("KEK")).toObject();
    record.vaultKey = vaultKey;
    holder->keys.insert(record.serialNumber.toUpper(), record);
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::readyToPair(const QJsonObject& body)
{
    return Response::envelope(byLogin(body) ? Success : UserNotLoggedIn);
}

FakeKeyService::Response FakeKeyService::getPairStatus(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    QJsonObject lockIds;
    if (!holder->locks.isEmpty()) {
        lockIds.insert(QStringLiteral("id"), holder->locks.cbegin()->uuidString());
    }
    return Response::envelope(Success, { { QStringLiteral("0"), lockIds } });
}

FakeKeyService::Response FakeKeyService::getKeyName(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto it = holder->keys.constFind(body.value(QStringLiteral("keyId")).toString().toUpper());
    if (it == holder->keys.cend()) {
        return Response::envelope(UnknownKey);
    }
    return Response::envelope(Success, { { QStringLiteral("name"), it->name } });
}

FakeKeyService::Response FakeKeyService::removeKeyFromLock(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    return Response::envelope(
        holder->keys.remove(body.value(QStringLiteral("keyId")).toString().toUpper()) ? Success : UnknownKey);
}

FakeKeyService::Response FakeKeyService::setKeyName(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto it = holder->keys.find(body.value(QStringLiteral("keyId")).toString().toUpper());
    if (it == holder->keys.end()) {
        return Response::envelope(UnknownKey);
    }
    it->name = body.value(QStringLiteral("newKeyName")).toString();
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::enableKey(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto it = holder->keys.find(body.value(QStringLiteral("keyId")).toString().toUpper());
    if (it == holder->keys.end()) {
        return Response::envelope(UnknownKey);
    }
    it->frozen = false;
    return Response::envelope(Success);
}

FakeKeyService::Response FakeKeyService::disableKey(const QJsonObject& body)
{
    Account* holder = byLogin(body);
    if (!holder) {
        return Response::envelope(UserNotLoggedIn);
    }
    const auto it = holder->keys.find(body.value(QStringLiteral("keyId")).toString().toUpper());
    if (it == holder->keys.end()) {
        return Response::envelope(UnknownKey);
    }
    it->frozen = true;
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
    const QString serial = body.value(QStringLiteral("keyId")).toString().toUpper();
    for (const Account& holder : std::as_const(m_accounts)) {
        if (lockId && holder.locks.contains(*lockId) && holder.keys.contains(serial)) {
            return Response::envelope(holder.keys.value(serial).frozen ? FrozenKeyAccessDenied : Success);
        }
    }
    return Response::envelope(UnknownKey);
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
    if ((lockId && !holder->locks.contains(*lockId)) || (!lockId && !holder->logins.contains(*loginId))) {
        return Response::envelope(UnknownLock);
    }
    const auto key = holder->keys.constFind(body.value(QStringLiteral("keyId")).toString().toUpper());
    if (holder->publicKey.isEmpty() || key == holder->keys.cend()) {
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
    if (!holder->locks.contains(*lockId)) {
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
    if (challenge.isEmpty() || !fakekeys::verifySignature(holder->publicKey, challenge, signature)) {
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
    return Response::envelope(byLogin(body) ? Success : UserNotLoggedIn);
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
