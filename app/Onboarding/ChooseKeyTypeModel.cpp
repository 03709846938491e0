#include "app/Onboarding/ChooseKeyTypeModel.h"

#include <QPointer>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"

namespace quillmar {

ChooseKeyTypeModel::ChooseKeyTypeModel(LoginResponse login, OnboardingNavigationViewModel& navigation,
    KeylessSetUp continueWithoutKey, std::shared_ptr<UserStore> userStore, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_navigation(&navigation)
    , m_continueWithoutKey(std::move(continueWithoutKey))
    , m_userStore(std::move(userStore))
{
}

ChooseKeyTypeModel::~ChooseKeyTypeModel() = default;

bool ChooseKeyTypeModel::isAccountOnThisComputer() const
{
    if (!m_userStore || !m_userStore->hasAnyUser())
        return false;
    for (const auto& user : m_userStore->users()) {
        if (user && user->id() == m_login.userId)
            return true;
    }
    return false;
}

void ChooseKeyTypeModel::setPairing(bool pairing)
{
    if (m_isPairingWithoutLock == pairing)
        return;
    m_isPairingWithoutLock = pairing;
    Q_EMIT isPairingWithoutLockChanged();
}

// `push` reports the page view itself; reporting it here again would count each choice twice.
void ChooseKeyTypeModel::chooseQuillmarGo()
{
    if (m_isPairingWithoutLock || !m_navigation)
        return;
    m_navigation->push(OnboardingNavigationViewModel::Destination::KeySearching { m_login, true });
}

void ChooseKeyTypeModel::chooseFob()
{
    if (m_isPairingWithoutLock || !m_navigation)
        return;
    m_navigation->push(OnboardingNavigationViewModel::Destination::FobInstruction { m_login });
}

QCoro::Task<> ChooseKeyTypeModel::useWithoutKey()
{
    if (m_isPairingWithoutLock)
        co_return;
    setPairing(true);
    QPointer<ChooseKeyTypeModel> self(this);
    std::optional<KeylessResult> result;
    try {
        auto setUp = m_continueWithoutKey();
        result = co_await setUp;
    } catch (...) {
        BannerView::showError(std::nullopt, std::current_exception());
    }
    if (!self)
        co_return;
    setPairing(false);
    if (!result)
        co_return;
    switch (result->kind()) {
    case KeylessResult::Kind::signedIn:
        Q_EMIT signInCompleted(result->user());
        break;
    case KeylessResult::Kind::needRecoveryCode:
        if (m_navigation && result->publicKey())
            m_navigation->push(
                OnboardingNavigationViewModel::Destination::ConfirmRecoveryCode { m_login, *result->publicKey() });
        break;
    case KeylessResult::Kind::alreadySignedIn:
        Q_EMIT alreadySignedIn();
        break;
    case KeylessResult::Kind::notLoggedIn:
        if (m_navigation)
            m_navigation->resetPath();
        break;
    }
}

} // namespace quillmar
