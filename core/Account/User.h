#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "base/EnumTable.h"
#include "core/Account/ClassFamilyDecoding.h"
#include "core/Account/TileConfig.h"
#include "core/Account/UserAuthentication.h"
#include "core/Account/UserEnvironment.h"
#include "core/Account/VaultSessionCredential.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Vault/UserProtocol.h"
#include "core/Vault/VaultState.h"

namespace quillmar {

class Fob;
class Key;
class Lock;
class NotificationCenter;
class VaultSessionManagerProtocol;
struct LoginResponse;
class User;

// One signed-in account: who it is, the keys and locks it owns, this computer's own credential for
// its vault, its authentication state and its vault session manager. One object per account, held by
// `std::shared_ptr` and compared by id; it lives on the main thread and never saves itself (the user
// store writes the whole list after a change that must last).
class User : public QObject, public std::enable_shared_from_this<User> {
    Q_OBJECT

public:
    using AuthenticationState = UserAuthentication::AuthenticationState;
    using RequirePasswordReason = UserAuthentication::RequirePasswordReason;

    enum class TwoFactorPINStatus { unknown, set, notSet };

    // Builds a user's vault session manager; called once per user, on the main thread.
    using SessionManagerFactory = std::function<std::shared_ptr<VaultSessionManagerProtocol>(User&)>;

    using Environment = UserEnvironment;

    // While it lives, accounts read on this thread (`fromJson`) are made with `environment`, their
    // keys with its key environment; reading is synchronous, so a store sets one around each read.
    class DecodingScope {
    public:
        explicit DecodingScope(const Environment& environment);
        ~DecodingScope();
        DecodingScope(const DecodingScope&) = delete;
        DecodingScope& operator=(const DecodingScope&) = delete;

    private:
        const Environment* m_previous;
    };

    User(QString email, QString name, UserId id, QList<std::shared_ptr<Key>> keys, Environment environment = {});
    ~User() override;

    static std::shared_ptr<User> make(const QString& email, const QString& name, const UserId& id,
        QList<std::shared_ptr<Key>> keys, Environment environment = {});
    static std::shared_ptr<User> make(const LoginResponse& login, Environment environment = {});
    static std::shared_ptr<User> make(const LoginResponse& login, SerialNumber serialNumber,
        EncryptionKey encryptionKey, Environment environment = {});

    // A user read from storage gets the shared environment from the store that read it.
    void setEnvironment(Environment environment);

    const QString& email() const { return m_email; }
    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }
    const UserId& id() const { return m_id; }
    QString givenName() const;

    const std::optional<SerialNumber>& serialNumber() const { return m_serialNumber; }
    void setSerialNumber(std::optional<SerialNumber> serialNumber) { m_serialNumber = std::move(serialNumber); }
    const std::optional<EncryptionKey>& encryptionKey() const { return m_encryptionKey; }
    void setEncryptionKey(std::optional<EncryptionKey> key) { m_encryptionKey = std::move(key); }
    const std::optional<VaultSessionCredential>& validVaultSessionCredential() const
    {
        return m_validVaultSessionCredential;
    }
    void setValidVaultSessionCredential(std::optional<VaultSessionCredential> credential)
    {
        m_validVaultSessionCredential = std::move(credential);
    }

    // Authentication (rules in UserAuthentication).
    UserAuthentication& authentication() { return *m_authentication; }
    AuthenticationState authenticationState() const { return m_authentication->authenticationState(); }
    bool authenticated() const { return m_authentication->authenticated(); }
    bool requirePasswordAuthentication() const { return m_authentication->requirePasswordAuthentication(); }
    bool canUseBiometric() const { return m_authentication->canUseBiometric(); }
    RequirePasswordReason reasonForRequirePassword() const { return m_authentication->reasonForRequirePassword(); }
    void passwordConfirmed() { m_authentication->passwordConfirmed(); }
    void invalidateAuthenticationState() { m_authentication->invalidateAuthenticationState(); }
    QCoro::Task<bool> authenticate(std::shared_ptr<BiometricAuthProtocol> biometric);

    QDateTime passwordConfirmedAt() const { return m_authentication->passwordConfirmedAt(); }
    void setPasswordConfirmedAt(const QDateTime& date) { m_authentication->setPasswordConfirmedAt(date); }
    bool manuallyLocked() const { return m_manuallyLocked; }
    void setManuallyLocked(bool locked) { m_manuallyLocked = locked; }
    // Locks the account by hand: manually locked, locked, and every key asked to show itself again. A
    // key present now, or awaited after the radio lost sight of it, opens nothing until it has left and
    // come back (a fob out of range by its own timeout, a phone found gone after its link ended); the
    // password or a biometric check opens the vault at once, and ends the hold.
    void lockByHand();
    // Whether a lock by hand keeps `key` from opening the vault now.
    bool heldByHandLock(const Key& key) const;
    // Whether a lock by hand keeps any of the user's keys from opening the vault now: the vault was
    // locked by hand while that key was near, and it has not left since.
    bool handLockHoldsKeys() const;

    const QList<std::shared_ptr<Lock>>& locks() const { return m_locks; }
    void setLocks(QList<std::shared_ptr<Lock>> locks);
    const QList<std::shared_ptr<Key>>& keys() const { return m_keys; }
    void setKeys(QList<std::shared_ptr<Key>> keys);
    bool appCanSendEmails() const { return m_appCanSendEmails; }
    void setAppCanSendEmails(bool canSend);
    const TileConfig<HomeViewTileKind>& homeViewConfig() const { return m_homeViewConfig; }
    void setHomeViewConfig(TileConfig<HomeViewTileKind> config);
    const TileConfig<SidebarTileKind>& sidebarConfig() const { return m_sidebarConfig; }
    void setSidebarConfig(TileConfig<SidebarTileKind> config);
    TwoFactorPINStatus twoFactorPINStatus() const { return m_twoFactorPINStatus; }
    void setTwoFactorPINStatus(TwoFactorPINStatus status);
    const std::optional<VaultState>& groupShareRequest() const { return m_groupShareRequest; }
    void setGroupShareRequest(std::optional<VaultState> request);

    void addLock(std::shared_ptr<Lock> lock);
    void addKey(std::shared_ptr<Key> key);
    // Removes the first lock with the same id; nothing when there is none.
    void deleteLock(const Lock& lock);
    // Removes the first key with the same serial (any letter case), and forgets the valid credential
    // when nothing that made it remains.
    void deleteKey(const Key& key);
    std::shared_ptr<Fob> anyFob() const;

    // Every credential that may unwrap the vault key: each unfrozen key's, then this computer's own.
    QList<VaultSessionCredential> vaultSessionCredential() const;

    // Takes over what another copy of this account learned that must not be lost: the password date.
    void updateUser(const User& other);

    // Made on first use, on the main thread; a write replaces it.
    std::shared_ptr<VaultSessionManagerProtocol> sessionManager();
    void setSessionManager(std::shared_ptr<VaultSessionManagerProtocol> manager);
    // The manager if one was made; never makes one.
    const std::shared_ptr<VaultSessionManagerProtocol>& existingSessionManager() const { return m_sessionManager; }
    // Loads the vault in the background; the outcome is dropped.
    void startSession();

    static std::shared_ptr<User> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const User& a, const User& b) { return a.m_id == b.m_id; }

Q_SIGNALS:
    void authenticationStateChanged(quillmar::UserAuthentication::AuthenticationState state);
    void locksChanged();
    void keysChanged();
    void appCanSendEmailsChanged(bool canSend);
    void homeViewConfigChanged();
    void sidebarConfigChanged();
    void twoFactorPINStatusChanged(quillmar::User::TwoFactorPINStatus status);
    void groupShareRequestChanged();
    // A lock by hand took hold of the present keys, or let go of one or all of them.
    void handLockChanged();

private:
    void post(QStringView name);
    UserAuthentication::Keys keyView();
    void releaseFromHandLock(Key* key);
    void endHandLock();

    QString m_email;
    QString m_name;
    UserId m_id;
    std::optional<SerialNumber> m_serialNumber;
    std::optional<EncryptionKey> m_encryptionKey;
    std::optional<VaultSessionCredential> m_validVaultSessionCredential;
    Environment m_environment;
    UserAuthentication* m_authentication = nullptr;
    bool m_manuallyLocked = false;
    // While a lock by hand holds: the context of its watches on the held keys, and those keys.
    QObject* m_handLock = nullptr;
    QList<QPointer<Key>> m_heldKeys;
    QList<std::shared_ptr<Lock>> m_locks;
    QList<std::shared_ptr<Key>> m_keys;
    // Stored key records this version could not read, written back in their places.
    QList<SkippedElement> m_skippedKeys;
    bool m_appCanSendEmails = false;
    TileConfig<HomeViewTileKind> m_homeViewConfig;
    TileConfig<SidebarTileKind> m_sidebarConfig;
    TwoFactorPINStatus m_twoFactorPINStatus = TwoFactorPINStatus::unknown;
    std::optional<VaultState> m_groupShareRequest;
    std::shared_ptr<VaultSessionManagerProtocol> m_sessionManager;
};

size_t qHash(const User& user, size_t seed = 0) noexcept;

// The sharing screens take the account wherever they take any user.
static_assert(UserProtocol<User>);

template <>
inline constexpr auto enumTable<User::TwoFactorPINStatus> = makeEnumTable<User::TwoFactorPINStatus, QStringView>(
    u"TwoFactorPINStatus",
    {
        { User::TwoFactorPINStatus::unknown, u"unknown" },
        { User::TwoFactorPINStatus::set, u"set" },
        { User::TwoFactorPINStatus::notSet, u"notSet" },
    });

namespace json {

// Accounts travel as shared objects.
template <> struct Coder<std::shared_ptr<User>> {
    static QJsonValue encode(const std::shared_ptr<User>& user) { return user->toJson(); }
    static std::shared_ptr<User> decode(const QJsonValue& value)
    {
        return User::fromJson(Coder<QJsonObject>::decode(value));
    }
};

} // namespace json

} // namespace quillmar
