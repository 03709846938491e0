#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/LaunchGate.h"
#include "app/Shell/MigrationAssistantProtocol.h"
#include "app/Shell/ShellKeys.h"
#include "app/Sharing/GroupShareService.h"
#include "app/Sharing/ui/GroupShareRequestView.h"
#include "app/Shell/Windows/ui/ContentView.h"
#include "app/Shell/ui/SplashView.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/KeyDevices/Fob.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/AppTracker.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Vault/VaultState.h"
#include "core/Vault/VaultStateBox.h"
#include "core/VaultSessions/VaultStateManagerKeys.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/UsageAnalytics/memory/MemoryUsageAnalytics.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using quillmar::test::ManualClock;

namespace {

UserId contentUserId(int n)
{
    return *UserId::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

std::shared_ptr<User> contentUser(int n)
{
    return User::make(QStringLiteral("u%1@example.com").arg(n), QStringLiteral("U%1").arg(n), contentUserId(n), {});
}

// A migration whose answer the test gives when it chooses.
class ScriptedMigration : public MigrationAssistantProtocol {
public:
    bool migrated() const override { return m_migrated; }
    QCoro::Task<bool> migrate() override
    {
        ++runs;
        m_migrated = true;
        co_await qCoro(&m_finished, &QTimer::timeout);
        co_return tookOver;
    }
    void finish()
    {
        m_finished.setSingleShot(true);
        m_finished.start(0);
    }

    int runs = 0;
    bool tookOver = false;
    bool m_migrated = false;
    QTimer m_finished;
};

} // namespace

// The main window's root: onboarding with the splash and its launch gate, the main branch per active
// user, the group share banners and the Bluetooth alert.
class TestContentView : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    std::shared_ptr<platform::MemoryUsageAnalytics> m_analytics;
    std::unique_ptr<AppTracker> m_tracker;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<AppManager> m_appManager;
    std::shared_ptr<ScriptedMigration> m_migration;
    QStringList m_opened;
    // The users the main branches were built for, in order.
    QList<UserId> m_branchUsers;
    QList<BannerData> m_banners;
    ObservationToken m_bannerObservation;

    struct Opener : WindowOpener {
        QStringList* opened;
        void openWindow(const QString& identifier) override { opened->append(identifier); }
    } m_opener;

    UserStore& store() { return *m_container->resolve(ServiceKeys::userStore); }

    std::unique_ptr<ContentView> makeView(BluetoothAuthStateChecker::RadioSource radio = {})
    {
        auto view = std::make_unique<ContentView>(ContentView::Environment { *m_appManager, *m_tracker,
            [this] { return m_migration; }, m_opener, *m_clock, NotificationCenter::defaultCenter(), radio, {},
            [this](const std::shared_ptr<User>& user, QWidget* parent) {
                m_branchUsers.append(user->id());
                auto* branch = new QWidget(parent);
                branch->setObjectName(u"mainBranch"_qs);
                return branch;
            },
            std::make_shared<GroupShareService>(nullptr, nullptr) });
        view->resize(960, 800);
        view->show();
        return view;
    }

    // What the vault state poller does: the user's state now carries requests, posted with that state.
    void postGroupShare(const std::shared_ptr<User>& user)
    {
        VaultState state;
        state.userId = user->id();
        user->setGroupShareRequest(state);
        NotificationCenter::defaultCenter().postOwned(
            VaultStateNotifications::groupShareRequestUpdated.toString(), std::make_unique<VaultStateBox>(state));
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        test::ShellDoubles().installAll(*m_container);
        m_container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                return std::make_shared<ScriptedVaultSessionManager>();
            });
        m_analytics = std::make_shared<platform::MemoryUsageAnalytics>();
        m_tracker = std::make_unique<AppTracker>(m_analytics);
        m_clock = std::make_unique<ManualClock>();
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
        m_migration = std::make_shared<ScriptedMigration>();
        m_opened.clear();
        m_opener.opened = &m_opened;
        m_branchUsers.clear();
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                m_banners.append(notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>());
            });
    }

    void cleanup()
    {
        m_appManager.reset();
        m_container.reset();
    }

    void aKnownUserUncoversTheOnboardingOneSecondLater()
    {
        m_migration->m_migrated = true;
        const auto view = makeView();
        OnboardingNavigationView* onboarding = view->onboarding();
        QVERIFY(onboarding);
        QVERIFY(onboarding->isShowingSplash());
        QVERIFY(!view->findChild<SplashView*>()->isShowingMigration());
        m_clock->advance(std::chrono::milliseconds(999));
        QVERIFY(onboarding->isShowingSplash());
        m_clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!onboarding->isShowingSplash());
        QCOMPARE(m_migration->runs, 0);
    }

    void aPendingMigrationRunsOnceAndUncoversAtOnceWhenNobodyCameOver()
    {
        const auto view = makeView();
        auto* splash = view->findChild<SplashView*>();
        QVERIFY(splash->isShowingMigration());
        // The message stands over a turning indicator of the large size.
        QTRY_VERIFY(splash->progressIndicator()->isAnimating());
        QCOMPARE(
            splash->progressIndicator()->size(), QSize(SplashView::LargeIndicatorSide, SplashView::LargeIndicatorSide));
        QCOMPARE(m_migration->runs, 1);
        QVERIFY(m_analytics->eventNames().contains(u"action_MIGRATIONNEEDED"_qs)
            || !m_analytics->eventNames().filter(u"MIGRATIONNEEDED"_qs).isEmpty());
        // Coming on screen again while the migration runs does not start a second one.
        splash->hide();
        splash->show();
        QCOMPARE(m_migration->runs, 1);
        m_migration->finish();
        QTRY_VERIFY(!view->onboarding()->isShowingSplash());
        QVERIFY(!splash->isShowingMigration());
    }

    void aMigrationThatTookUsersOverLeavesOnboarding()
    {
        m_migration->tookOver = true;
        const auto view = makeView();
        m_appManager->setShowOnboarding(true);
        QCOMPARE(m_migration->runs, 1);
        m_migration->finish();
        QTRY_VERIFY(!m_appManager->showOnboarding());
        QVERIFY(view->onboarding()->isShowingSplash()); // the splash flag is left as it was
    }

    void theBranchFollowsTheActiveUser()
    {
        m_migration->m_migrated = true;
        const auto view = makeView();
        QVERIFY(view->onboarding());
        QVERIFY(m_branchUsers.isEmpty());
        store().addUser(contentUser(1));
        const QPointer<QWidget> first = view->branch();
        QVERIFY(first);
        QCOMPARE(first->objectName(), u"mainBranch"_qs);
        QCOMPARE(m_branchUsers, QList<UserId> { contentUserId(1) });
        QCOMPARE(view->branchUserId(), contentUserId(1));
        // The previous user's branch goes; the new one is built for the new active user.
        store().addUser(contentUser(2));
        QTRY_VERIFY(!first);
        QVERIFY(view->branch());
        QCOMPARE(view->branch()->objectName(), u"mainBranch"_qs);
        QCOMPARE(m_branchUsers, (QList<UserId> { contentUserId(1), contentUserId(2) }));
        QCOMPARE(view->branchUserId(), contentUserId(2));
    }

    void groupShareBannersAreForTheBranchsUserOnly_data()
    {
        QTest::addColumn<int>("forUser");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("withButton");
        QTest::newRow("another user") << 2 << true << QString() << false;
        QTest::newRow("locked vault") << 1 << false << "Unlock Quillmar to proceed" << false;
        QTest::newRow("unlocked vault") << 1 << true << "Click the button below to proceed" << true;
    }
    void groupShareBannersAreForTheBranchsUserOnly()
    {
        QFETCH(int, forUser);
        QFETCH(bool, unlocked);
        QFETCH(QString, detail);
        QFETCH(bool, withButton);
        const auto other = contentUser(2);
        store().addUser(other);
        const auto active = contentUser(1);
        store().addUser(active);
        if (unlocked) {
            active->passwordConfirmed();
            other->passwordConfirmed();
        }
        const auto view = makeView();
        postGroupShare(forUser == 1 ? active : other);
        // The banner is posted when the request is delivered: a second hop on the same centre.
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        if (detail.isEmpty()) {
            QVERIFY(m_banners.isEmpty());
            return;
        }
        QTRY_COMPARE(m_banners.size(), 1);
        const BannerData banner = m_banners.constFirst();
        QCOMPARE(banner.title, u"New Group Share Request"_qs);
        QCOMPARE(banner.detail, detail);
        QCOMPARE(banner.duration, 5.0);
        QCOMPARE(banner.hasActionButton(), withButton);
        if (withButton) {
            QCOMPARE(*banner.buttonTitle, u"Open Request"_qs);
            banner.callback();
            QVERIFY(view->groupShareSheet());
            QCOMPARE(view->groupShareRequest()->userId, contentUserId(1));
            QVERIFY(view->groupShareSheet()->minimumWidth() >= 500);
            // The answer screen, with the hint that it can wait.
            auto* answer = view->groupShareSheet()->findChild<GroupShareRequestView*>();
            QVERIFY(answer);
            QVERIFY(view->groupShareSheet()->findChild<QLabel*>(u"doItLater"_qs));
            // It lies on the application's background, its answer button included.
            auto* background = answer->findChild<BackgroundView*>();
            QVERIFY(background && background->isAncestorOf(answer->findChild<QWidget*>(u"submitButton"_qs)));
            // Switching users discards the sheet with the previous user's window.
            store().setActiveUser(contentUserId(2));
            QTRY_VERIFY(!view->groupShareSheet());
            QVERIFY(!view->groupShareRequest());
        }
    }

    // The alert follows the system's answer only while some user owns a key: without one a refusal
    // costs nothing and nobody is bothered.
    void theBluetoothAlertShowsWhenBluetoothIsDeniedToAUserWithAKey_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<bool>("alert");
        QTest::newRow("key, denied") << true << true << true;
        QTest::newRow("key, allowed") << true << false << false;
        QTest::newRow("no key, denied") << false << true << false;
    }

    void theBluetoothAlertShowsWhenBluetoothIsDeniedToAUserWithAKey()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, denied);
        QFETCH(bool, alert);
        auto user = contentUser(1);
        if (withKey) {
            user->setKeys({ std::make_shared<Fob>(u"Desk"_qs, user->id(),
                *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs), EncryptionKey(AESKey(QByteArray(16, '\x01'))), 0.0,
                FirmwareVersion(731), std::nullopt, nullptr, KeyEnvironment {}) });
        }
        store().addUser(user);
        auto radio = std::make_shared<platform::MemoryBluetoothRadio>();
        if (denied) {
            radio->setAuthorization(platform::BluetoothRadio::Authorization::denied);
        }
        const auto view = makeView([radio] { return radio; });
        QCOMPARE(view->bluetoothFlags().isBluetoothDisabled(), alert);
        QCOMPARE(bool(view->bluetoothAlert()), alert);
        if (!alert) {
            return;
        }
        QVERIFY(view->bluetoothAlert()->isVisible());
        QCOMPARE(view->bluetoothAlert()->text(), u"Please Enable Bluetooth"_qs);
        view->bluetoothAlert()->goSettingsButton()->click();
        QCOMPARE(m_opened, QStringList { u"settings"_qs });
        QVERIFY(!view->bluetoothFlags().showBluetoothStateAlert());
    }
};

QTEST_MAIN(TestContentView)
#include "TestContentView.moc"
