#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Pairing/PairingLockViewModelProtocol.h"
#include "app/KeyAuth/PairingPeripheralManager.h"
#include "app/Pairing/ui/PairingLockView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/Networking/SetupError.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using namespace std::chrono_literals;
using Destination = OnboardingNavigationViewModel::Destination;
using Progress = PairingLockViewModelProtocol::Progress;

namespace {

// A lock-pairing model that ends as the test says, or never.
class ScriptedLockModel : public PairingLockViewModelProtocol {
public:
    using PairingLockViewModelProtocol::PairingLockViewModelProtocol;

    Progress progress() const override { return m_progress; }
    void setProgress(Progress progress)
    {
        m_progress = progress;
        Q_EMIT progressChanged();
    }
    QCoro::Task<std::shared_ptr<User>> pairRemoteLock() override
    {
        ++pairings;
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return user;
    }
    void stopPairing() override { ++stops; }

    std::exception_ptr failure;
    std::shared_ptr<User> user;
    int pairings = 0;
    int stops = 0;

private:
    Progress m_progress;
};

// The general and failure events in the order logged, as "name" or "name: error".
class PairingEvents : public AppTracking {
public:
    QStringList events;

    void logFailedEvent(AppEvents event, const TrackingParameters& parameters) override
    {
        events.append(enumText(event) + QStringLiteral(": ")
            + (parameters ? parameters->value(QStringLiteral("error")).toString() : QString()));
    }
    void logGeneralEvent(AppEvents event, const TrackingParameters&) override { events.append(enumText(event)); }
    void logPageView(PageEvent, const TrackingParameters&) override { }
    void logFailedRequest(RequestEvent, const TrackingParameters&) override { }
    void logSuccessfulRequest(RequestEvent, const TrackingParameters&) override { }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

} // namespace

// The lock-pairing screen over a scripted model.
class TestPairingLockView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;
    std::shared_ptr<PairingEvents> m_events;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    LoginResponse m_login;

    OnboardingServices services()
    {
        OnboardingServices services = m_scene->services();
        services.tracker = m_events;
        return services;
    }

    ScriptedLockModel* model() { return new ScriptedLockModel(m_scene->users(), m_scene->services().bluetoothRadio); }

    // The lock screen on top of the path, as the onboarding shows it.
    void pushLockScreen()
    {
        m_navigation->push(Destination::ChooseKeyType { m_login });
        m_navigation->push(Destination::PairingWithLock { m_login, LockId(LowercaseUUID(QUuid::createUuid())) });
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        m_events = std::make_shared<PairingEvents>();
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::login(), m_scene->tracker);
        m_login = m_scene->demo->keys().seedAccountWithoutVault();
    }

    void cleanup()
    {
        m_navigation.reset();
        m_scene.reset();
    }

    // The text, the spinner and the bar follow the model's progress.
    void theScreenFollowsTheProgress_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<int>("bar");
        QTest::newRow("progress") << int(Progress::Kind::progress) << 0.4f << QStringLiteral("Pairing in progress")
                                  << false << 400;
        QTest::newRow("waiting") << int(Progress::Kind::waiting) << 0.4f
                                 << QStringLiteral("Continue pairing on computer") << true << 0;
        QTest::newRow("finishing") << int(Progress::Kind::finishing) << 0.4f << QStringLiteral("Creating Vault Key")
                                   << true << 0;
    }
    void theScreenFollowsTheProgress()
    {
        QFETCH(int, kind);
        QFETCH(float, value);
        QFETCH(QString, text);
        QFETCH(bool, spinner);
        QFETCH(int, bar);
        auto* lock = model();
        PairingLockView view(lock, *m_navigation, services());
        lock->setProgress({ Progress::Kind(kind), value });
        QCOMPARE(view.progressText()->text(), text);
        QCOMPARE(view.showsSpinner(), spinner);
        QCOMPARE(view.progressBar()->value(), bar);
    }

    // Success completes the sign-in with the model's user, between the two events.
    void aPairedLockSignsIn()
    {
        auto* lock = model();
        lock->user = User::make(m_login);
        PairingLockView view(lock, *m_navigation, services());
        view.show();
        QTRY_VERIFY(m_scene->users().activeUser());
        QCOMPARE(m_scene->users().activeUser()->id(), m_login.userId);
        QCOMPARE(
            m_events->events, (QStringList { QStringLiteral("startedPairing"), QStringLiteral("completedPairing") }));
    }

    // Refused Bluetooth: the notice, the alert and no pairing.
    void refusedBluetoothPairsNothing()
    {
        auto user = User::make(
            QStringLiteral("ada@example.com"), QStringLiteral("Ada"), UserId(LowercaseUUID(QUuid::createUuid())), {});
        user->setKeys({ std::make_shared<Fob>(QStringLiteral("Desk"), user->id(),
            *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:5F")),
            EncryptionKey(AESKey(QByteArray(16, '\x01'))), 0.0, FirmwareVersion(731), std::nullopt, nullptr,
            KeyEnvironment {}) });
        m_scene->users().addUser(user);
        std::dynamic_pointer_cast<platform::MemoryBluetoothRadio>(
            m_scene->container->resolve(ServiceKeys::bluetoothRadio))
            ->setAuthorization(platform::BluetoothRadio::Authorization::denied);
        auto* lock = model();
        PairingLockView view(lock, *m_navigation, services());
        view.show();
        QCOMPARE(view.currentContent()->objectName(), QStringLiteral("bluetoothDisabled"));
        QVERIFY(test::drained(&view, 3));
        QCOMPARE(lock->pairings, 0);
    }

    // How each failure ends: a cancel on the phone changes nothing; a signed-out account starts the
    // onboarding over without a banner; anything else shows its banner and the screen goes 2 s later.
    void failuresEndTheirOwnWay_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("banners");
        QTest::addColumn<int>("pathAtOnce");
        QTest::addColumn<int>("pathLater");
        const QString started = QStringLiteral("startedPairing");
        QTest::newRow("cancelled on the phone") << std::make_exception_ptr(
            PairingLockViewModelProtocol::PairingError(PairingLockViewModelProtocol::PairingError::Code::userCancelled))
                                                << QStringList { started } << QStringList() << 2 << 2;
        QTest::newRow("signed out") << std::make_exception_ptr(SetupError(SetupErrorCode::userNotLoggedIn))
                                    << QStringList { started, QStringLiteral("pairing: user is logged out") }
                                    << QStringList() << 0 << 0;
        QTest::newRow("broken by the phone") << std::make_exception_ptr(PairingPeripheralManager::PairingError(
            PairingPeripheralManager::PairingError::Code::unknownCommand, QStringLiteral("07")))
                                             << QStringList { started, QStringLiteral("pairing: Unknown Command 07") }
                                             << QStringList { QStringLiteral("Error: / Unknown Command 07") } << 2 << 1;
    }
    void failuresEndTheirOwnWay()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QStringList, events);
        QFETCH(QStringList, banners);
        QFETCH(int, pathAtOnce);
        QFETCH(int, pathLater);
        pushLockScreen();
        auto* lock = model();
        lock->failure = failure;
        PairingLockView view(lock, *m_navigation, services());
        view.show();
        QTRY_COMPARE(lock->pairings, 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_events->events, events);
        QCOMPARE(m_scene->banners, banners);
        QCOMPARE(m_navigation->path().size(), pathAtOnce);
        m_scene->clock->advance(PairingLockView::CloseDelay);
        QCOMPARE(m_navigation->path().size(), pathLater);
    }

    // Leaving the screen stops the pairing.
    void leavingStopsThePairing()
    {
        auto* lock = model();
        auto view = std::make_unique<PairingLockView>(lock, *m_navigation, services());
        view->show();
        QCOMPARE(lock->stops, 0);
        view->hide();
        QCOMPARE(lock->stops, 1);
    }
};

QTEST_MAIN(TestPairingLockView)
#include "TestPairingLockView.moc"
