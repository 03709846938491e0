#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "app/KeysScreens/DownloadLockAppViewModel.h"
#include "app/KeysScreens/ui/DownloadLockAppView.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/OnboardingServices.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/PeriodicTask.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeKeyRegistry.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::FakeKeyRegistry;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using quillmar::test::ManualClock;
using Destination = OnboardingNavigationViewModel::Destination;

namespace {

const QString PairStatusPath = QStringLiteral("/api/dezuziduze/get-pair-status");
const QString FailureLine = QStringLiteral("Failed to get pair status. Waiting next round. <private>");

} // namespace

// The wait for the lock application, against the fake service: when it asks, what each answer does
// to the onboarding, and how leaving and coming back treat the poller.
class TestDownloadLockAppView : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::shared_ptr<FakeKeyRegistry> m_registry;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<UserStore> m_users;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    std::unique_ptr<DownloadLockAppView> m_view;
    LoginResponse m_login;
    // The poller the page started, kept to see it end.
    std::weak_ptr<PeriodicTask> m_poller;
    QStringList m_banners;
    ObservationToken m_bannerObservation;

    int pairStatusRequests() const { return int(m_web->requestsTo(PairStatusPath).size()); }

    // Lets the poller's current round finish: the pause after it is running.
    void roundFinished() { QTRY_VERIFY(m_clock->activeTimerCount() > 0); }

    // The page on screen and its first question asked.
    void showAndAsk()
    {
        m_view->show();
        m_clock->advance(1s);
        m_poller = m_view->viewModel()->task();
        QTRY_COMPARE(pairStatusRequests(), 1);
    }

    // No question is on its way to the service: a timer is running (the start delay or the pause
    // between rounds), or no poller is left that could ask. Timers fire inside `advance`, so right
    // after one this tells for sure whether a round began.
    bool askingNothing() const
    {
        return m_clock->activeTimerCount() > 0 || (!m_view->viewModel()->task() && m_poller.expired());
    }

    // What a new lock application does: a computer registered as a lock of the account.
    LockId installLockApp()
    {
        const LockId lockId { LowercaseUUID(QUuid::createUuid()) };
        m_registry->registerLock(m_login.userId, lockId);
        return lockId;
    }

    std::optional<Destination> top() const
    {
        if (m_navigation->path().isEmpty()) {
            return std::nullopt;
        }
        return m_navigation->path().constLast().value<Destination>();
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_web = std::make_unique<FakeWebService>();
        m_registry = std::make_shared<FakeKeyRegistry>();
        m_keys = std::make_unique<FakeKeyService>(*m_web, m_registry);
        m_login = m_keys->seedAccountWithoutVault(QStringLiteral("ann.lee@example.com"));
        m_users = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_clock = std::make_shared<ManualClock>();
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(
            OnboardingType::addLock(m_login.email), std::shared_ptr<AppTracking> {});
        m_navigation->push(Destination::DownloadLockApp { m_login });
        OnboardingServices services;
        services.setupWeb = std::make_shared<SetupWebClient>(m_web->makeClient());
        services.userStore = m_users;
        services.clock = m_clock;
        m_view = std::make_unique<DownloadLockAppView>(m_login, *m_navigation, services);
        m_banners.clear();
        m_poller.reset();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), nullptr, [this](const Notification& notification) {
                m_banners.append(
                    notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>().detail);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_view.reset();
        m_navigation.reset();
        m_keys.reset();
        m_web.reset();
    }

    void thePageTellsWhatItWaitsFor()
    {
        QCOMPARE(m_view->windowTitle(), QStringLiteral("Waiting Lock App"));
        QStringList texts;
        for (const QLabel* label : m_view->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        QVERIFY(texts.contains(QStringLiteral("A  lock app is required")));
        QVERIFY(texts.contains(QStringLiteral("Waiting to pair...")));
        QVERIFY(texts.contains(QStringLiteral("Logged in as ann.lee@example.com")));
        QVERIFY(texts.contains(DownloadLockAppView::DownloadAddress));
    }

    // The first question goes out one second after the page shows, the next ones three seconds after
    // each answer; "no lock yet" shows nothing and keeps waiting.
    void itAsksAfterASecondThenEveryThreeWhileNoLockExists()
    {
        m_view->show();
        m_clock->advance(999ms);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 0);
        m_clock->advance(1ms);
        QTRY_COMPARE(pairStatusRequests(), 1);
        roundFinished();
        m_clock->advance(2999ms);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 1);
        m_clock->advance(1ms);
        QTRY_COMPARE(pairStatusRequests(), 2);
        roundFinished();
        QVERIFY(m_banners.isEmpty());
        QVERIFY(!m_view->showsRetryButton());
        QCOMPARE(m_web->requestsTo(PairStatusPath).constFirst().json().value(QStringLiteral("loginId")).toString(),
            m_login.loginId.uuidString());
    }

    // A new lock moves the onboarding on to pairing it, once: the poller stops before the push.
    void aNewLockMovesOnToPairingIt()
    {
        showAndAsk();
        roundFinished();
        const LockId lockId = installLockApp();
        m_clock->advance(3s);
        QTRY_COMPARE(m_navigation->path().size(), 2);
        const std::optional<Destination> pushed = top();
        QVERIFY(pushed && pushed->as<Destination::PairingWithLock>());
        QCOMPARE(pushed->as<Destination::PairingWithLock>()->lockId, lockId);
        QCOMPARE(pushed->as<Destination::PairingWithLock>()->login, m_login);
        QVERIFY(!m_view->viewModel()->task());
        m_clock->advance(10s);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 2);
        QCOMPARE(m_navigation->path().size(), 2);
    }

    // A lock this account already has here: the alert names the account, polling stops, and "OK"
    // takes the onboarding back to its first page.
    void aLockAlreadyPairedHereIsRefused()
    {
        const LockId lockId = installLockApp();
        const auto user = User::make(m_login);
        user->addLock(std::make_shared<Lock>(CentralId(LowercaseUUID(QUuid::createUuid())), lockId, QString(),
            *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6"))));
        m_users->addUser(user);
        showAndAsk();
        QTRY_VERIFY(m_view->alreadyPairedAlert());
        QMessageBox* alert = m_view->alreadyPairedAlert();
        QCOMPARE(alert->text(), QStringLiteral("Already Paired"));
        QCOMPARE(alert->informativeText(),
            QStringLiteral("You have alreday paired this computer with account \"ann.lee@example.com\"."));
        QVERIFY(m_view->viewModel()->isLockAlreadyPaired());
        QVERIFY(!m_view->viewModel()->task());
        alert->findChild<QAbstractButton*>(QStringLiteral("alreadyPairedOk"))->click();
        QVERIFY(m_navigation->path().isEmpty());
        QTRY_VERIFY(!m_view->viewModel()->isLockAlreadyPaired());
        m_clock->advance(10s);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 1);
    }

    // A login the service no longer knows ends the wait without a banner and starts the onboarding
    // over.
    void aLoginTheServiceForgotStartsOver()
    {
        m_keys->failNext(QStringLiteral("dezuziduze/get-pair-status"), FakeKeyService::UserNotLoggedIn);
        showAndAsk();
        QTRY_VERIFY(m_navigation->path().isEmpty());
        QVERIFY(!m_view->viewModel()->task());
        QVERIFY(m_banners.isEmpty());
    }

    void failuresAreShownEachRoundAndTheWaitGoesOn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("banner");

        const QString unexpected = QStringLiteral("Updating Quillmar app may solve this issue: Code 0");
        QTest::newRow("answer without an id")
            << 0
            << QJsonObject { { "0", QJsonObject { { "other", QUuid::createUuid().toString(QUuid::WithoutBraces) } } } }
            << unexpected;
        QTest::newRow("empty answer") << 0 << QJsonObject { { "0", QJsonObject() } } << unexpected;
        QTest::newRow("another account's lock") << int(FakeKeyService::OwnedByDifferentAccount) << QJsonObject()
                                                << QStringLiteral("The Account is owned by Different Account");
    }

    void failuresAreShownEachRoundAndTheWaitGoesOn()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, banner);

        m_web->on("POST", PairStatusPath, FakeWebService::Response::envelope(status, answer));
        showAndAsk();
        roundFinished();
        m_clock->advance(3s);
        QTRY_COMPARE(pairStatusRequests(), 2);
        roundFinished();
        // Under load the second banner can come after the pause has started.
        QTRY_COMPARE(m_banners.size(), 2);
        QVERIFY2(m_banners.constFirst().contains(banner), qPrintable(m_banners.constFirst()));
        QCOMPARE(test::logLines(QMLogger::keyPair().category(), LogLevel::Error), QStringList(2, FailureLine));
        QVERIFY(m_view->viewModel()->task());
        QCOMPARE(m_navigation->path().size(), 1);
    }

    // Covered by another page, the page stops asking; shown again it offers "Retry", which asks at
    // once. A page that leaves before its first question never starts on its own.
    void comingBackOffersRetry()
    {
        showAndAsk();
        roundFinished();
        m_view->hide();
        QVERIFY(!m_view->viewModel()->task());
        m_clock->advance(10s);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 1);
        m_view->show();
        QVERIFY(m_view->showsRetryButton());
        m_clock->advance(10s);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 1);
        m_view->findChild<QAbstractButton*>(QStringLiteral("retryButton"))->click();
        QVERIFY(!m_view->showsRetryButton());
        QTRY_COMPARE(pairStatusRequests(), 2);
    }

    void leavingBeforeTheFirstQuestionStartsNothing()
    {
        m_view->show();
        m_clock->advance(500ms);
        m_view->hide();
        m_clock->advance(5s);
        QVERIFY(askingNothing());
        QCOMPARE(pairStatusRequests(), 0);
        QVERIFY(!m_view->viewModel()->task());
    }

    // Not a check: with QUILLMAR_SCREENSHOT_DIR set, the waiting and the "Retry" page are written there.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            QSKIP("QUILLMAR_SCREENSHOT_DIR not set");
        }
        QDir().mkpath(folder);
        m_view->resize(640, 560);
        m_view->show();
        QCoreApplication::processEvents();
        QVERIFY(m_view->grab().save(folder + QStringLiteral("/download-lock-app.png")));
        m_view->hide();
        m_view->show();
        QCoreApplication::processEvents();
        QVERIFY(m_view->grab().save(folder + QStringLiteral("/download-lock-app-retry.png")));
    }

    // A page dropped while its poller runs leaves nothing asking.
    void aDroppedPageStopsAsking()
    {
        showAndAsk();
        roundFinished();
        const std::shared_ptr<PeriodicTask> task = m_view->viewModel()->task();
        m_view.reset();
        QVERIFY(task->invalidated());
    }
};

QTEST_MAIN(TestDownloadLockAppView)
#include "TestDownloadLockAppView.moc"
