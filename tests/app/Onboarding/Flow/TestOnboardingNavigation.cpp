#include <QSignalSpy>
#include <QTest>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/User.h"
#include "core/Analytics/AppTracking.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "core/KeyDevices/Fob.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SilentCentralDelegate.h"

using namespace quillmar;
using Destination = OnboardingNavigationViewModel::Destination;

namespace {

// Records page views only, with the length of the path at the moment each was reported.
class PageViewRecorder : public AppTracking {
public:
    const OnboardingNavigationViewModel* model = nullptr;
    QList<std::pair<PageEvent, qsizetype>> pageViews;

    void logFailedEvent(AppEvents, const TrackingParameters&) override { }
    void logGeneralEvent(AppEvents, const TrackingParameters&) override { }
    void logPageView(PageEvent event, const TrackingParameters&) override
    {
        pageViews.append({ event, model ? model->path().size() : -1 });
    }
    void logFailedRequest(RequestEvent, const TrackingParameters&) override { }
    void logSuccessfulRequest(RequestEvent, const TrackingParameters&) override { }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

LoginResponse sampleLogin()
{
    return LoginResponse { QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
        LoginId(LowercaseUUID(QUuid("{11111111-1111-4111-8111-111111111111}"))),
        UserId(LowercaseUUID(QUuid("{22222222-2222-4222-8222-222222222222}"))) };
}

std::shared_ptr<Key> fobWithSerial(const QString& serial)
{
    return std::make_shared<Fob>(QStringLiteral("Desk"), sampleLogin().userId, *SerialNumber::fromString(serial),
        EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0, FirmwareVersion(731));
}

const PEM::PublicKey samplePublicKey { QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----") };

} // namespace

class TestOnboardingNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newModelIsEmptyAndReportsNothing()
    {
        auto tracker = std::make_shared<PageViewRecorder>();
        OnboardingNavigationViewModel model(OnboardingType::addKey(QStringLiteral("ada@example.com")), tracker);
        QVERIFY(model.path().isEmpty());
        QCOMPARE(model.onboardingType(), OnboardingType::addKey(QStringLiteral("ada@example.com")));
        QVERIFY(!model.closeButtonDisabled());
        QVERIFY(tracker->pageViews.isEmpty());
    }

    void pushReportsItsPageViewAfterTheAppend_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<int>("event"); // -1: none
        const LoginResponse login = sampleLogin();
        const int none = -1;
        QTest::newRow("password") << Destination(Destination::Password { login.email }) << none;
        QTest::newRow("confirmEmail") << Destination(Destination::ConfirmEmail { login.email, QStringLiteral("pw") })
                                      << int(PageEvent::confirmEmail);
        QTest::newRow("registerUser") << Destination(Destination::RegisterUser { login.email })
                                      << int(PageEvent::registerUser);
        QTest::newRow("chooseKeyType") << Destination(Destination::ChooseKeyType { login })
                                       << int(PageEvent::chooseKeyType);
        QTest::newRow("addAccount") << Destination(Destination::AddAccount {}) << int(PageEvent::addAccount);
        QTest::newRow("downloadLockApp") << Destination(Destination::DownloadLockApp { login })
                                         << int(PageEvent::downloadApp);
        QTest::newRow("confirmRecoveryCode") << Destination(Destination::ConfirmRecoveryCode { login, samplePublicKey })
                                             << int(PageEvent::enterRecoveryCode);
        QTest::newRow("pairingWithLock") << Destination(Destination::PairingWithLock { login, LockId(LowercaseUUID()) })
                                         << int(PageEvent::pairingLock);
        QTest::newRow("fobInstruction") << Destination(Destination::FobInstruction { login })
                                        << int(PageEvent::pairFobInstructions);
        QTest::newRow("keySearching phone")
            << Destination(Destination::KeySearching { login, true }) << int(PageEvent::fobSearching);
        QTest::newRow("keySearching fob")
            << Destination(Destination::KeySearching { login, false }) << int(PageEvent::fobSearching);
        QTest::newRow("pairingWithFob") << Destination(Destination::PairingWithFob { login, nullptr })
                                        << int(PageEvent::pairingWithFob);
        QTest::newRow("confirmRecoveryCodeWithKey") << Destination(Destination::ConfirmRecoveryCodeWithKey {
            fobWithSerial(QStringLiteral("0A:1B:2C:3D:4E:5F")), login, User::make(login), samplePublicKey, false })
                                                    << int(PageEvent::confirmRecoveryCode);
    }
    void pushReportsItsPageViewAfterTheAppend()
    {
        QFETCH(Destination, destination);
        QFETCH(int, event);
        auto tracker = std::make_shared<PageViewRecorder>();
        OnboardingNavigationViewModel model(OnboardingType::login(), tracker);
        tracker->model = &model;
        QSignalSpy changes(&model, &OnboardingNavigationViewModel::pathChanged);

        model.push(destination);

        QCOMPARE(model.path(), QVariantList { QVariant::fromValue(destination) });
        QCOMPARE(changes.size(), 1);
        if (event < 0) {
            QVERIFY(tracker->pageViews.isEmpty());
        } else {
            QCOMPARE(tracker->pageViews.size(), 1);
            QCOMPARE(tracker->pageViews.first(), std::pair(PageEvent(event), qsizetype(1)));
        }
    }

    void keySearchingKindsAreDifferentDestinations()
    {
        auto tracker = std::make_shared<PageViewRecorder>();
        OnboardingNavigationViewModel model(OnboardingType::login(), tracker);
        const Destination phone = Destination::KeySearching { sampleLogin(), true };
        const Destination fob = Destination::KeySearching { sampleLogin(), false };
        QVERIFY(!(phone == fob));
        model.push(phone);
        model.push(fob);
        QCOMPARE(model.path().size(), 2);
        QVERIFY(model.path().at(0) != model.path().at(1));
    }

    void keysCompareBySerialIgnoringCase()
    {
        const LoginResponse login = sampleLogin();
        const auto user = User::make(login);
        const Destination upper
            = Destination::ConfirmRecoveryCodeWithKey { fobWithSerial(QStringLiteral("0A:1B:2C:3D:4E:5F")), login, user,
                  samplePublicKey, true };
        const Destination lower
            = Destination::ConfirmRecoveryCodeWithKey { fobWithSerial(QStringLiteral("0a:1b:2c:3d:4e:5f")), login,
                  User::make(login), samplePublicKey, true };
        const Destination otherKey
            = Destination::ConfirmRecoveryCodeWithKey { fobWithSerial(QStringLiteral("0A:1B:2C:3D:4E:60")), login, user,
                  samplePublicKey, true };
        const Destination notFirstTime
            = Destination::ConfirmRecoveryCodeWithKey { fobWithSerial(QStringLiteral("0A:1B:2C:3D:4E:5F")), login, user,
                  samplePublicKey, false };
        QVERIFY(upper == lower);
        QCOMPARE(qHash(upper, 7), qHash(lower, 7));
        QVERIFY(QVariant::fromValue(upper) == QVariant::fromValue(lower));
        QVERIFY(!(upper == otherKey));
        QVERIFY(!(upper == notFirstTime));
    }

    void devicesCompareByTheirId()
    {
        platform::MemoryBluetoothRadio radio;
        test::SilentCentralDelegate delegate;
        const auto scanner = radio.makeCentralManager(delegate);
        test::ManualClock clock;
        const QUuid deskId = QUuid::createUuid();
        const auto found = [&](const QUuid& id, int rssi) {
            return std::make_shared<DiscoveredDevice>(QStringLiteral("Quillmar E5F6"), radio.peripheral(id), *scanner,
                PairingMode::firstTime, rssi, std::nullopt, std::nullopt, clock);
        };
        const LoginResponse login = sampleLogin();
        // The same device found by two scans, with another signal: two records, one destination.
        const Destination first = Destination::PairingWithFob { login, found(deskId, -55) };
        const Destination again = Destination::PairingWithFob { login, found(deskId, -70) };
        const Destination other = Destination::PairingWithFob { login, found(QUuid::createUuid(), -55) };
        QVERIFY(first == again);
        QCOMPARE(qHash(first, 7), qHash(again, 7));
        QVERIFY(!(first == other));
        QVERIFY(!(first == Destination(Destination::PairingWithFob { login, nullptr })));
    }

    void equalityNeedsTheSameCaseAndEveryField()
    {
        const LoginResponse login = sampleLogin();
        LoginResponse otherLogin = login;
        otherLogin.loginId = LoginId(LowercaseUUID());
        QVERIFY(Destination(Destination::ChooseKeyType { login }) == Destination(Destination::ChooseKeyType { login }));
        QVERIFY(!(Destination(Destination::ChooseKeyType { login })
            == Destination(Destination::ChooseKeyType { otherLogin })));
        // Same payload, different cases.
        QVERIFY(
            !(Destination(Destination::ChooseKeyType { login }) == Destination(Destination::FobInstruction { login })));
        QVERIFY(qHash(Destination(Destination::ChooseKeyType { login }))
            != qHash(Destination(Destination::FobInstruction { login })));
        QVERIFY(!(Destination(Destination::ConfirmEmail { login.email, QStringLiteral("a") })
            == Destination(Destination::ConfirmEmail { login.email, QStringLiteral("b") })));
    }

    void showConfirmRecoveryCodeWithKeyPushes()
    {
        auto tracker = std::make_shared<PageViewRecorder>();
        OnboardingNavigationViewModel model(OnboardingType::login(), tracker);
        const LoginResponse login = sampleLogin();
        const auto key = fobWithSerial(QStringLiteral("0A:1B:2C:3D:4E:5F"));
        const auto user = User::make(login);
        model.showConfirmRecoveryCodeWithKey(key, login, user, samplePublicKey, true);
        QCOMPARE(model.path(),
            QVariantList { QVariant::fromValue(
                Destination(Destination::ConfirmRecoveryCodeWithKey { key, login, user, samplePublicKey, true })) });
        QCOMPARE(tracker->pageViews.size(), 1);
        QCOMPARE(tracker->pageViews.first().first, PageEvent::confirmRecoveryCode);
    }

    void popTwoOnlyAboveTwoEntries_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("left");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 1;
        QTest::newRow("four") << 4 << 2;
    }
    void popTwoOnlyAboveTwoEntries()
    {
        QFETCH(int, entries);
        QFETCH(int, left);
        OnboardingNavigationViewModel model(OnboardingType::login(), std::make_shared<PageViewRecorder>());
        for (int i = 0; i < entries; ++i)
            model.push(Destination::Password { QStringLiteral("%1@example.com").arg(i) });
        model.popTwo();
        QCOMPARE(model.path().size(), left);
        for (int i = 0; i < left; ++i)
            QCOMPARE(model.path().at(i).value<Destination>(),
                Destination(Destination::Password { QStringLiteral("%1@example.com").arg(i) }));
    }

    void resetShowsTheSameRoot()
    {
        auto tracker = std::make_shared<PageViewRecorder>();
        OnboardingNavigationViewModel model(OnboardingType::addLock(QStringLiteral("ada@example.com")), tracker);
        model.push(Destination::DownloadLockApp { sampleLogin() });
        model.push(Destination::PairingWithLock { sampleLogin(), LockId(LowercaseUUID()) });
        model.resetPath();
        QVERIFY(model.path().isEmpty());
        QCOMPARE(model.onboardingType(), OnboardingType::addLock(QStringLiteral("ada@example.com")));
        QCOMPARE(tracker->pageViews.size(), 2);
    }

    void debugTextNeverCarriesThePassword()
    {
        QString text;
        QDebug(&text) << Destination(
            Destination::ConfirmEmail { QStringLiteral("ada@example.com"), QStringLiteral("hunter2-secret") });
        QVERIFY(text.contains(QStringLiteral("confirmEmail")));
        QVERIFY(!text.contains(QStringLiteral("hunter2")));
        QString viaVariant;
        QDebug(&viaVariant) << QVariant::fromValue(Destination(
            Destination::ConfirmEmail { QStringLiteral("ada@example.com"), QStringLiteral("hunter2-secret") }));
        QVERIFY(!viaVariant.contains(QStringLiteral("hunter2")));
    }
};

QTEST_GUILESS_MAIN(TestOnboardingNavigation)
#include "TestOnboardingNavigation.moc"
