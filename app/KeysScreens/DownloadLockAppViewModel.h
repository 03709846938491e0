#pragma once

#include <chrono>
#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class Clock;
class OnboardingNavigationViewModel;
class PeriodicTask;
class SetupWebClient;
class UserStore;

// The wait for the lock application: asks the service every few seconds whether a computer has
// become a lock for this login, and moves the onboarding on to pairing that lock once one has.
// Main thread only.
class DownloadLockAppViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool isLockAlreadyPaired READ isLockAlreadyPaired WRITE setLockAlreadyPaired NOTIFY isLockAlreadyPairedChanged)

public:
    // What one look at the pair status found.
    struct PairResult {
        enum class Kind {
            // The service knows a lock for this login: `lockId`.
            success,
            userNotLoggedIn,
            // No lock yet.
            waitingLockApp,
            // The lock is already one of this account's locks here.
            lockAlreadyPaired,
        };
        Kind kind = Kind::waitingLockApp;
        LockId lockId;

        friend bool operator==(const PairResult& a, const PairResult& b) = default;
    };

    static constexpr std::chrono::seconds PollInterval { 3 };

    DownloadLockAppViewModel(LoginResponse login, std::shared_ptr<SetupWebClient> setupWeb,
        std::shared_ptr<UserStore> userStore, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    // Stops the poller: nothing polls for a page that is gone.
    ~DownloadLockAppViewModel() override;

    const LoginResponse& login() const { return m_login; }
    bool isLockAlreadyPaired() const { return m_isLockAlreadyPaired; }
    void setLockAlreadyPaired(bool paired);
    // The running poller, if any.
    const std::shared_ptr<PeriodicTask>& task() const { return m_task; }

    // Starts polling at once for `navigation`'s onboarding, in place of (and stopping) the poller
    // held before.
    void startPolling(OnboardingNavigationViewModel& navigation);
    // Stops the poller, if one runs.
    void stopPolling();

    // Asks once and acts on the answer; a failure is logged and shown, and the polling goes on.
    QCoro::Task<> checkPairStatus(OnboardingNavigationViewModel& navigation);
    QCoro::Task<PairResult> getPairStatusImpl();

Q_SIGNALS:
    void isLockAlreadyPairedChanged(bool paired);

private:
    LoginResponse m_login;
    bool m_isLockAlreadyPaired = false;
    std::shared_ptr<PeriodicTask> m_task;
    std::shared_ptr<SetupWebClient> m_setupWeb;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<Clock> m_clock;
};

} // namespace quillmar
