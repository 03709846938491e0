#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "app/Onboarding/ChooseFobOrQuillmarGoViewModel.h"
#include "core/Account/LoginResponse.h"

namespace quillmar {

class OnboardingNavigationViewModel;
class User;
class UserStore;

// The key-type page's actions: the phone key and the fob only move the flow on; using the
// application without a key decides on the spot, through the keyless set-up, where the flow goes.
// The page hands sign-in completion to its owner through signals.
class ChooseKeyTypeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPairingWithoutLock READ isPairingWithoutLock NOTIFY isPairingWithoutLockChanged)

public:
    using KeylessResult = ChooseFobOrQuillmarGoViewModel::Result;
    using KeylessSetUp = std::function<QCoro::Task<KeylessResult>()>;

    ChooseKeyTypeModel(LoginResponse login, OnboardingNavigationViewModel& navigation, KeylessSetUp continueWithoutKey,
        std::shared_ptr<UserStore> userStore, QObject* parent = nullptr);
    ~ChooseKeyTypeModel() override;

    const LoginResponse& login() const { return m_login; }
    // True while the keyless set-up runs: the whole page is disabled.
    bool isPairingWithoutLock() const { return m_isPairingWithoutLock; }
    // The account is already on this computer: the keyless button is hidden (keeping its room).
    bool isAccountOnThisComputer() const;

    void chooseQuillmarGo();
    void chooseFob();
    // Ignored while a set-up runs. Never throws: failures become a banner.
    QCoro::Task<> useWithoutKey();

Q_SIGNALS:
    void isPairingWithoutLockChanged();
    // The owner completes the sign-in with `user` (which closes the onboarding).
    void signInCompleted(const std::shared_ptr<quillmar::User>& user);
    // The account is signed in here already: the owner starts the key managers and closes onboarding.
    void alreadySignedIn();

private:
    void setPairing(bool pairing);

    LoginResponse m_login;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    KeylessSetUp m_continueWithoutKey;
    std::shared_ptr<UserStore> m_userStore;
    bool m_isPairingWithoutLock = false;
};

} // namespace quillmar
