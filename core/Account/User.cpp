#include "core/Account/User.h"

#include <QJsonArray>
#include <QThread>

#include "core/Account/AccountNotifications.h"
#include "core/Account/GivenName.h"
#include "core/Account/LoginResponse.h"
#include "core/Account/VaultSessionManagerProtocol.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

namespace {

const QString UserEmailKey = QStringLiteral("email");
const QString UserNameKey = QStringLiteral("name");
const QString UserIdKey = QStringLiteral("id");
const QString UserSerialNumberKey = QStringLiteral("serialNumber");
const QString UserEncryptionKeyKey = QStringLiteral("encryptionKey");
const QString UserPasswordConfirmedAtKey = QStringLiteral("passwordConfirmedAt");
const QString UserLocksKey = QStringLiteral("locks");
const QString UserKeysKey = QStringLiteral("keys");
const QString UserAppCanSendEmailsKey = QStringLiteral("appCanSendEmails");
const QString UserHomeViewConfigKey = QStringLiteral("homeViewConfig");
const QString UserSidebarConfigKey = QStringLiteral("sidebarConfig");
const QString UserValidCredentialKey = QStringLiteral("validVaultSessionCredential");
const QString UserTwoFactorPINStatusKey = QStringLiteral("twoFactorPINStatus");

thread_local const User::Environment* t_userDecodingEnvironment = nullptr;

User::Environment userDecodingEnvironment()
{
    return t_userDecodingEnvironment ? *t_userDecodingEnvironment : User::Environment {};
}

// Reads a stored key as the base class only, to tell a record of an unknown kind (skipped) from one
// that is not a key at all (which fails the account).
struct UserKeyRecordCheck : Key {
    static void check(const QJsonObject& object) { StoredFields::fromJson(object); }
};

bool sameSerial(const SerialNumber& a, const SerialNumber& b)
{
    return a.text().toUpper() == b.text().toUpper();
}

// The key list's family: "fob" records are fobs, "quillmarGo" records phone keys.
ClassFamily<Key, Key::KeyType> keyFamily(const KeyEnvironment& environment)
{
    return {
        QStringLiteral("KeyType"),
        QStringLiteral("User.CodingKeys"),
        [environment](Key::KeyType kind, const QJsonObject& object) -> std::shared_ptr<Key> {
            switch (kind) {
            case Key::KeyType::fob:
                return Fob::fromJson(object, environment);
            case Key::KeyType::quillmarGo:
                return QuillmarGo::fromJson(object, environment);
            }
            throw DecodingError::dataCorrupted({}, QStringLiteral("Unknown key kind."));
        },
        [](const QJsonValue& value) { UserKeyRecordCheck::check(json::decode<QJsonObject>(value)); },
    };
}

} // namespace

User::User(QString email, QString name, UserId id, QList<std::shared_ptr<Key>> keys, Environment environment)
    : m_email(std::move(email))
    , m_name(std::move(name))
    , m_id(std::move(id))
    , m_environment(std::move(environment))
    , m_keys(std::move(keys))
{
    m_authentication = new UserAuthentication(m_environment.authentication, keyView(), this);
    connect(m_authentication, &UserAuthentication::authenticationStateChanged, this, &User::authenticationStateChanged);
    connect(m_authentication, &UserAuthentication::userIsAuthenticated, this,
        [this] { post(AccountNotifications::userIsAuthenticated); });
    connect(m_authentication, &UserAuthentication::userIsLocked, this,
        [this] { post(AccountNotifications::userIsLocked); });
    // Let in any way at all, the user no longer wants the keys kept out.
    connect(m_authentication, &UserAuthentication::userIsAuthenticated, this, &User::endHandLock);
}

User::~User() = default;

User::DecodingScope::DecodingScope(const Environment& environment)
    : m_previous(t_userDecodingEnvironment)
{
    t_userDecodingEnvironment = &environment;
}

User::DecodingScope::~DecodingScope()
{
    t_userDecodingEnvironment = m_previous;
}

std::shared_ptr<User> User::make(const QString& email, const QString& name, const UserId& id,
    QList<std::shared_ptr<Key>> keys, Environment environment)
{
    return std::make_shared<User>(email, name, id, std::move(keys), std::move(environment));
}

std::shared_ptr<User> User::make(const LoginResponse& login, Environment environment)
{
    return make(login.email, login.name, login.userId, {}, std::move(environment));
}

std::shared_ptr<User> User::make(
    const LoginResponse& login, SerialNumber serialNumber, EncryptionKey encryptionKey, Environment environment)
{
    std::shared_ptr<User> user = make(login, std::move(environment));
    user->m_serialNumber = std::move(serialNumber);
    user->m_encryptionKey = std::move(encryptionKey);
    return user;
}

void User::setEnvironment(Environment environment)
{
    m_environment = std::move(environment);
    m_authentication->setEnvironment(m_environment.authentication);
    // Keys made before the user joined a store (a migration's, a new pairing's) learn this computer's
    // lock id and the chosen key range from it.
    for (const std::shared_ptr<Key>& key : std::as_const(m_keys)) {
        key->adoptEnvironment(m_environment.keys);
    }
}

UserAuthentication::Keys User::keyView()
{
    return {
        [this] {
            return std::any_of(m_keys.cbegin(), m_keys.cend(), [](const auto& key) { return !key->isFrozen(); });
        },
        [this] {
            return std::any_of(m_keys.cbegin(), m_keys.cend(),
                [this](const auto& key) { return !key->isFrozen() && key->authenticated() && !heldByHandLock(*key); });
        },
    };
}

void User::lockByHand()
{
    m_manuallyLocked = true;
    if (!m_handLock) {
        m_handLock = new QObject(this);
    }
    // A key that is not present now has already left: its return is a return. One that the radio lost
    // sight of without its leaving (adapter off, BlueZ restarting, its link gone with the radio, or
    // not heard yet since it came back) is awaited and held as if present. A second lock by hand
    // keeps what the first one held, although its recheck has taken those keys out of range.
    for (const std::shared_ptr<Key>& key : std::as_const(m_keys)) {
        if ((!key->authenticated() && !key->awaited()) || heldByHandLock(*key)) {
            continue;
        }
        Key* held = key.get();
        m_heldKeys.append(held);
        // Only the key's own departure lets it go; the radio going down or restarting is none.
        connect(held, &Key::departed, m_handLock, [this, held] { releaseFromHandLock(held); });
    }
    invalidateAuthenticationState();
    Q_EMIT handLockChanged();
    for (const std::shared_ptr<Key>& key : std::as_const(m_keys)) {
        key->recheckPresence();
    }
}

bool User::heldByHandLock(const Key& key) const
{
    return std::any_of(
        m_heldKeys.cbegin(), m_heldKeys.cend(), [&key](const QPointer<Key>& held) { return held.data() == &key; });
}

bool User::handLockHoldsKeys() const
{
    return std::any_of(m_keys.cbegin(), m_keys.cend(), [this](const auto& key) { return heldByHandLock(*key); });
}

void User::releaseFromHandLock(Key* key)
{
    if (m_handLock) {
        disconnect(key, nullptr, m_handLock, nullptr);
    }
    const qsizetype before = m_heldKeys.size();
    m_heldKeys.removeIf([key](const QPointer<Key>& held) { return !held || held.data() == key; });
    if (m_heldKeys.size() != before) {
        Q_EMIT handLockChanged();
    }
}

void User::endHandLock()
{
    delete m_handLock;
    m_handLock = nullptr;
    if (!m_heldKeys.isEmpty()) {
        m_heldKeys.clear();
        Q_EMIT handLockChanged();
    }
}

void User::post(QStringView name)
{
    if (m_environment.notifications) {
        m_environment.notifications->post(name.toString(), this);
    }
}

QString User::givenName() const
{
    return quillmar::givenName(m_name);
}

QCoro::Task<bool> User::authenticate(std::shared_ptr<BiometricAuthProtocol> biometric)
{
    // The account stays alive while the prompt is up, whoever lets go of it meanwhile.
    const std::shared_ptr<User> self = shared_from_this();
    auto authenticating = m_authentication->authenticate(std::move(biometric));
    co_return co_await std::move(authenticating);
}

void User::setLocks(QList<std::shared_ptr<Lock>> locks)
{
    m_locks = std::move(locks);
    Q_EMIT locksChanged();
}

void User::setKeys(QList<std::shared_ptr<Key>> keys)
{
    m_keys = std::move(keys);
    Q_EMIT keysChanged();
}

void User::setAppCanSendEmails(bool canSend)
{
    m_appCanSendEmails = canSend;
    Q_EMIT appCanSendEmailsChanged(canSend);
}

void User::setHomeViewConfig(TileConfig<HomeViewTileKind> config)
{
    m_homeViewConfig = std::move(config);
    Q_EMIT homeViewConfigChanged();
}

void User::setSidebarConfig(TileConfig<SidebarTileKind> config)
{
    m_sidebarConfig = std::move(config);
    Q_EMIT sidebarConfigChanged();
}

void User::setTwoFactorPINStatus(TwoFactorPINStatus status)
{
    m_twoFactorPINStatus = status;
    Q_EMIT twoFactorPINStatusChanged(status);
}

void User::setGroupShareRequest(std::optional<VaultState> request)
{
    m_groupShareRequest = std::move(request);
    Q_EMIT groupShareRequestChanged();
}

void User::addLock(std::shared_ptr<Lock> lock)
{
    m_locks.append(std::move(lock));
    Q_EMIT locksChanged();
}

void User::addKey(std::shared_ptr<Key> key)
{
    // Without this computer's lock id a newly paired phone key could not be verified until a restart.
    key->adoptEnvironment(m_environment.keys);
    m_keys.append(std::move(key));
    Q_EMIT keysChanged();
}

void User::deleteLock(const Lock& lock)
{
    const auto it = std::find_if(
        m_locks.cbegin(), m_locks.cend(), [&lock](const auto& candidate) { return candidate->id() == lock.id(); });
    if (it == m_locks.cend()) {
        return;
    }
    m_locks.erase(it);
    Q_EMIT locksChanged();
}

void User::deleteKey(const Key& key)
{
    const auto it = std::find_if(m_keys.cbegin(), m_keys.cend(),
        [&key](const auto& candidate) { return sameSerial(candidate->serialNumber(), key.serialNumber()); });
    if (it == m_keys.cend()) {
        return;
    }
    m_keys.erase(it);
    Q_EMIT keysChanged();
    if (!m_validVaultSessionCredential) {
        return;
    }
    const VaultSessionCredential& valid = *m_validVaultSessionCredential;
    const bool keyRemains = std::any_of(m_keys.cbegin(), m_keys.cend(),
        [&valid](const auto& remaining) { return sameSerial(remaining->serialNumber(), valid.serialNumber); });
    // This computer's own credential goes too unless a key shares its serial: the next unwrap finds
    // whichever credential still works, the local one among them.
    if (!keyRemains) {
        m_validVaultSessionCredential.reset();
    }
}

std::shared_ptr<Fob> User::anyFob() const
{
    for (const auto& key : m_keys) {
        if (key->type() == Key::KeyType::fob) {
            if (auto fob = std::dynamic_pointer_cast<Fob>(key)) {
                return fob;
            }
        }
    }
    return nullptr;
}

QList<VaultSessionCredential> User::vaultSessionCredential() const
{
    QList<VaultSessionCredential> credentials;
    for (const auto& key : m_keys) {
        if (!key->isFrozen()) {
            credentials.append(
                { QStringLiteral("Key: ") + key->name(), key->serialNumber(), key->encryptionKey(), false });
        }
    }
    if (m_serialNumber && m_encryptionKey) {
        credentials.append({ QStringLiteral("Local key and lock"), *m_serialNumber, *m_encryptionKey, true });
    }
    return credentials;
}

void User::updateUser(const User& other)
{
    setPasswordConfirmedAt(other.passwordConfirmedAt());
}

std::shared_ptr<VaultSessionManagerProtocol> User::sessionManager()
{
    if (!m_sessionManager) {
        if (QThread::currentThread() != thread()) {
            // Made on the main thread only, so that two threads never make two managers for one user.
            QMetaObject::invokeMethod(
                this, [this] { sessionManager(); }, Qt::BlockingQueuedConnection);
        } else if (m_environment.makeSessionManager) {
            m_sessionManager = m_environment.makeSessionManager(*this);
        }
    }
    return m_sessionManager;
}

void User::setSessionManager(std::shared_ptr<VaultSessionManagerProtocol> manager)
{
    m_sessionManager = std::move(manager);
}

namespace {

QCoro::Task<> userLoadVaultQuietly(std::shared_ptr<User> user, std::shared_ptr<VaultSessionManagerProtocol> manager)
{
    try {
        auto loading = manager->getAllVaultObjects();
        co_await std::move(loading);
    } catch (...) {
        // A background warm-up: whoever needs the vault asks again and sees the error then.
    }
    Q_UNUSED(user)
}

} // namespace

void User::startSession()
{
    const std::shared_ptr<VaultSessionManagerProtocol> manager = sessionManager();
    if (!manager) {
        return;
    }
    userLoadVaultQuietly(shared_from_this(), manager);
}

std::shared_ptr<User> User::fromJson(const QJsonObject& object)
{
    const Environment environment = userDecodingEnvironment();
    auto user
        = std::make_shared<User>(json::field<QString>(object, UserEmailKey), json::field<QString>(object, UserNameKey),
            json::field<UserId>(object, UserIdKey), QList<std::shared_ptr<Key>>(), environment);
    user->m_serialNumber = json::optionalField<SerialNumber>(object, UserSerialNumberKey);
    user->m_encryptionKey = json::optionalField<EncryptionKey>(object, UserEncryptionKeyKey);
    user->setPasswordConfirmedAt(json::field<QDateTime>(object, UserPasswordConfirmedAtKey));
    const QList<QJsonValue> storedLocks = json::field<QList<QJsonValue>>(object, UserLocksKey);
    for (qsizetype i = 0; i < storedLocks.size(); ++i) {
        try {
            user->m_locks.append(Lock::fromJson(json::decode<QJsonObject>(storedLocks.at(i))));
        } catch (const DecodingError& error) {
            throw error.prefixed(QStringLiteral("Index %1").arg(i)).prefixed(UserLocksKey);
        }
    }
    const QJsonValue storedKeys = json::field<QJsonValue>(object, UserKeysKey);
    if (storedKeys.isNull()) {
        throw DecodingError::valueNotFound({ UserKeysKey }, QStringLiteral("Expected a value but found null instead."));
    }
    try {
        user->m_keys = decodeClassFamily(storedKeys, keyFamily(environment.keys), &user->m_skippedKeys);
    } catch (const DecodingError& error) {
        throw error.prefixed(UserKeysKey);
    }
    user->m_appCanSendEmails = json::field<bool>(object, UserAppCanSendEmailsKey);
    user->m_homeViewConfig = json::field<TileConfig<HomeViewTileKind>>(object, UserHomeViewConfigKey);
    try {
        if (auto sidebar = json::optionalField<TileConfig<SidebarTileKind>>(object, UserSidebarConfigKey)) {
            user->m_sidebarConfig = std::move(*sidebar);
        }
    } catch (const DecodingError&) {
        // An unreadable layout falls back to the default one.
    }
    // The user's own layout is kept; only an account that lacks the shared entry gets it back.
    const auto& tiles = user->m_sidebarConfig.items;
    if (std::none_of(
            tiles.cbegin(), tiles.cend(), [](const auto& tile) { return tile.kind == SidebarTileKind::shared; })) {
        user->m_sidebarConfig.items.append(Tile(SidebarTileKind::shared, true));
    }
    try {
        user->m_validVaultSessionCredential
            = json::optionalField<VaultSessionCredential>(object, UserValidCredentialKey);
    } catch (const DecodingError&) {
        user->m_validVaultSessionCredential.reset();
    }
    try {
        user->m_twoFactorPINStatus = json::optionalField<TwoFactorPINStatus>(object, UserTwoFactorPINStatusKey)
                                         .value_or(TwoFactorPINStatus::unknown);
    } catch (const DecodingError&) {
        user->m_twoFactorPINStatus = TwoFactorPINStatus::unknown;
    }
    return user;
}

QJsonObject User::toJson() const
{
    QJsonObject object;
    json::put(object, UserEmailKey, m_email);
    json::put(object, UserNameKey, m_name);
    json::put(object, UserIdKey, m_id);
    json::put(object, UserSerialNumberKey, m_serialNumber);
    json::put(object, UserEncryptionKeyKey, m_encryptionKey);
    json::put(object, UserPasswordConfirmedAtKey, passwordConfirmedAt());
    QJsonArray locks;
    for (const auto& lock : m_locks) {
        locks.append(lock->toJson());
    }
    object.insert(UserLocksKey, locks);
    QJsonArray keys;
    for (const auto& key : m_keys) {
        keys.append(key->toJson());
    }
    object.insert(UserKeysKey, withSkippedElements(keys, m_skippedKeys));
    json::put(object, UserAppCanSendEmailsKey, m_appCanSendEmails);
    json::put(object, UserHomeViewConfigKey, m_homeViewConfig);
    json::put(object, UserSidebarConfigKey, m_sidebarConfig);
    object.insert(UserValidCredentialKey,
        m_validVaultSessionCredential ? json::encode(*m_validVaultSessionCredential) : QJsonValue(QJsonValue::Null));
    json::put(object, UserTwoFactorPINStatusKey, m_twoFactorPINStatus);
    return object;
}

size_t qHash(const User& user, size_t seed) noexcept
{
    return qHash(user.id(), seed);
}

} // namespace quillmar
