#include "app/KeysScreens/DownloadLockAppViewModel.h"

#include <QPointer>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/PeriodicTask.h"
#include "core/KeyDevices/Lock.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/UnexpectedAPIResponseError.h"

namespace quillmar {

namespace {

// One round of the poller: the model is held without being owned, and a round for a model that is
// gone does nothing.
QCoro::Task<> pollOnce(QPointer<DownloadLockAppViewModel> model, QPointer<OnboardingNavigationViewModel> navigation)
{
    if (!model || !navigation) {
        co_return;
    }
    auto check = model->checkPairStatus(*navigation);
    co_await check;
}

} // namespace

DownloadLockAppViewModel::DownloadLockAppViewModel(LoginResponse login, std::shared_ptr<SetupWebClient> setupWeb,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_setupWeb(std::move(setupWeb))
    , m_userStore(std::move(userStore))
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = std::shared_ptr<Clock>(std::shared_ptr<Clock> {}, &Clock::system());
    }
}

DownloadLockAppViewModel::~DownloadLockAppViewModel()
{
    stopPolling();
}

void DownloadLockAppViewModel::setLockAlreadyPaired(bool paired)
{
    if (m_isLockAlreadyPaired == paired) {
        return;
    }
    m_isLockAlreadyPaired = paired;
    Q_EMIT isLockAlreadyPairedChanged(paired);
}

void DownloadLockAppViewModel::startPolling(OnboardingNavigationViewModel& navigation)
{
    // Two pollers would push the pairing page twice.
    stopPolling();
    QPointer<DownloadLockAppViewModel> self(this);
    QPointer<OnboardingNavigationViewModel> onboarding(&navigation);
    // The callback keeps the clock alive for the loop, which may outlive this model by one round.
    const std::shared_ptr<Clock> clock = m_clock;
    m_task = PeriodicTask::start(
        PollInterval, [self, onboarding, clock](PeriodicTask&) { return pollOnce(self, onboarding); }, *clock);
}

void DownloadLockAppViewModel::stopPolling()
{
    if (const std::shared_ptr<PeriodicTask> task = std::exchange(m_task, nullptr)) {
        task->invalidate();
    }
}

QCoro::Task<> DownloadLockAppViewModel::checkPairStatus(OnboardingNavigationViewModel& navigation)
{
    QPointer<DownloadLockAppViewModel> self(this);
    QPointer<OnboardingNavigationViewModel> onboarding(&navigation);
    PairResult result;
    try {
        auto status = getPairStatusImpl();
        result = co_await status;
    } catch (const std::exception& error) {
        QMLogger::keyPair().error(u"Failed to get pair status. Waiting next round. %@", { LogArgument(error) });
        BannerView::showError(std::nullopt, error);
        co_return;
    }
    if (!self) {
        co_return;
    }
    switch (result.kind) {
    case PairResult::Kind::success:
        // The poller stops before the page is covered: a round already under way must not push the
        // pairing page a second time.
        stopPolling();
        if (onboarding) {
            onboarding->push(OnboardingNavigationViewModel::Destination::PairingWithLock { m_login, result.lockId });
        }
        break;
    case PairResult::Kind::userNotLoggedIn:
        stopPolling();
        if (onboarding) {
            onboarding->resetPath();
        }
        break;
    case PairResult::Kind::waitingLockApp:
        break;
    case PairResult::Kind::lockAlreadyPaired:
        stopPolling();
        break;
    }
}

QCoro::Task<DownloadLockAppViewModel::PairResult> DownloadLockAppViewModel::getPairStatusImpl()
{
    QPointer<DownloadLockAppViewModel> self(this);
    const std::shared_ptr<SetupWebClient> setupWeb = m_setupWeb;
    const std::shared_ptr<UserStore> userStore = m_userStore;
    const LoginResponse login = m_login;
    PairStatusResponse status;
    try {
        auto request = setupWeb->getPairStatus(login.loginId);
        status = co_await request;
    } catch (const SetupError& error) {
        if (error.code() == SetupErrorCode::userNotLoggedIn) {
            co_return PairResult { PairResult::Kind::userNotLoggedIn, {} };
        }
        if (error.code() == SetupErrorCode::unknownLock) {
            co_return PairResult { PairResult::Kind::waitingLockApp, {} };
        }
        throw;
    }
    const auto id = status.lockIds.constFind(QStringLiteral("id"));
    if (id == status.lockIds.cend()) {
        throw UnexpectedAPIResponseError(0);
    }
    if (userStore->getLock(*id, login.email)) {
        if (self) {
            setLockAlreadyPaired(true);
        }
        co_return PairResult { PairResult::Kind::lockAlreadyPaired, *id };
    }
    co_return PairResult { PairResult::Kind::success, *id };
}

} // namespace quillmar
