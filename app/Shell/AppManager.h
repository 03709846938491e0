#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "app/Shell/OnboardingType.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class AppSettings;
class FobCentralManagerProtocol;
class Key;
class KeyAuthCentralManagerProtocol;
class KeyAuthPeripheralManagerProtocol;
class LocalLockId;
class Lockable;
class NetworkingClient;
class User;
class UserStore;
class VaultStateManagerProtocol;

// The application's top-level state: whether the onboarding flow shows and which one, the vault
// sessions and Bluetooth managers the stored users need, and the account-level actions that touch
// several services at once (finishing a sign-in, deleting a key or lock, logging a user out). Lives
// on the main thread for the life of the process. The device managers are made on demand through the
// factories it is given, since making one starts its radio work.
class AppManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY showOnboardingChanged)

public:
    // Runs a start now or hands it on to run later.
    using Defer = std::function<void(std::function<void()> start)>;

    // The composition root's services. Each factory hands out its one shared instance; the device
    // managers' factories are called only when some user needs that manager, and the vault state
    // manager's only once the users' sessions have started.
    struct Services {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<NetworkingClient> networkClient;
        std::shared_ptr<LocalLockId> localLockId;
        std::function<std::shared_ptr<VaultStateManagerProtocol>()> vaultStateManager;
        std::function<std::shared_ptr<FobCentralManagerProtocol>()> fobCentralManager;
        std::function<std::shared_ptr<KeyAuthPeripheralManagerProtocol>()> keyAuthPeripheralManager;
        std::function<std::shared_ptr<KeyAuthCentralManagerProtocol>()> keyAuthCentralManager;
        // Where the known keys' device options are carried over at every start; none: not carried.
        std::shared_ptr<AppSettings> appSettings = {};
    };

    // The first start of the device managers goes through `deferManagers` when one is given: the
    // program runs it after its first paint, since a manager starts its radio work (and the phone-key
    // peripheral reads the saved safe regions) when it is made.
    explicit AppManager(Services services, QObject* parent = nullptr, Defer deferManagers = {});
    ~AppManager() override;

    bool showOnboarding() const { return m_showOnboarding; }
    void setShowOnboarding(bool show);
    const OnboardingType& onboardingType() const { return m_onboardingType; }
    void setOnboardingType(OnboardingType type) { m_onboardingType = std::move(type); }
    // What every opener does: show the onboarding, then choose its flow.
    void openOnboarding(OnboardingType type);

    UserStore& userStore() const { return *m_services.userStore; }
    const std::shared_ptr<VaultStateManagerProtocol>& vaultStateManager() const { return m_vaultStateManager; }

    // With an active user: every user's vault session, then the managers their devices need. In
    // every case (re)resolves the vault state manager.
    void startUserSessions();
    // The fob central when some user has a fob, the key-authentication peripheral when some user has
    // a lock, the key-authentication central when some user has a phone key.
    void startBluetoothManagers();
    void completeSignIn(const std::shared_ptr<User>& user);
    void deleteLockable(const std::shared_ptr<Lockable>& lockable, User& user);
    void deleteKey(const std::shared_ptr<Key>& key, User& user);
    // Removes the user's locks, keys and account here; with a login id, also tells the web service to
    // detach the keys from their locks (in the background, see `removeKeysFromLocks`).
    void logout(const std::shared_ptr<User>& user, const std::optional<LoginId>& loginId);
    // Sends "remove-key-from-lock" for each key, then each lock, then (with a serial number) for this
    // computer's lock, one after the other, after the current main-thread turn. The first failure
    // ends the run and is logged; nothing is retried.
    void removeKeysFromLocks(const User& user, const LoginId& loginId);

Q_SIGNALS:
    void showOnboardingChanged(bool show);

private:
    void addKeyForActiveUser();

    Services m_services;
    bool m_showOnboarding = false;
    OnboardingType m_onboardingType;
    std::shared_ptr<VaultStateManagerProtocol> m_vaultStateManager;
    Defer m_deferManagers;
    ObservationToken m_addQuillmarObservation;
};

} // namespace quillmar
