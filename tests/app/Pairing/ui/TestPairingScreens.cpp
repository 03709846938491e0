#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/Pairing/EnterRecoveryCodeForFirstTimePairViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/ui/ConfirmRecoveryCodeView.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Onboarding/Flow/ui/RecoveryCodeField.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingKeyViewModel.h"
#include "app/Pairing/ScanningKeyViewModel.h"
#include "app/Pairing/ui/DiscoverdDeviceView.h"
#include "app/Pairing/ui/EnterRecoveryCodeForFirstTimePairView.h"
#include "app/Pairing/ui/PairFobInstructionView.h"
#include "app/Pairing/ui/PairingFobIcon.h"
#include "app/Pairing/ui/PairingKeyView.h"
#include "app/Pairing/ui/ScanningKeyView.h"
#include "app/Shell/OnboardingType.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/Account/User.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/ListRowTwoRowView.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/WebLinks.h"
#include "core/KeyDevices/Fob.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/SilentCentralDelegate.h"
#include "tests/support/SimulatedPairingPeer.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/Screenshot.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace std::chrono_literals;
using Destination = OnboardingNavigationViewModel::Destination;
using quillmar::test::SimulatedFob;
using quillmar::test::SimulatedPairingPeer;

namespace {

const QString SerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");
const UserId WindowOwner = *UserId::fromString(u"6e1d3c2b-4f5a-4b7c-9d8e-0f1a2b3c4d5e");
// A sign-in after a first pairing makes the vault's keys, which takes its time on a busy machine.
constexpr int SignInTimeout = 60000;

SimulatedFob fobInMode(PairingMode mode, quint16 firmware = 731)
{
    return SimulatedFob(*SerialNumber::fromString(SerialText), *EncryptionKey::throwaway(), firmware,
        mode == PairingMode::firstTime ? KeyMode::firstTimePair : KeyMode::additionalPair);
}

} // namespace

// The scanning, pairing and recovery-code screens on the application's registrations over the demo's
// fake web service and the simulated radio.
class TestPairingScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    test::SilentCentralDelegate m_scannerDelegate;
    std::unique_ptr<platform::BluetoothCentralManager> m_scanner;
    std::unique_ptr<SimulatedPairingPeer> m_peer;

    // A key in pairing mode on the air, found by a scanner of the test's.
    std::shared_ptr<DiscoveredDevice> pairingDevice(PairingMode mode, SimulatedPairingPeer::Fault fault)
    {
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        const SimulatedFob fob = fobInMode(mode, 101);
        m_peer = std::make_unique<SimulatedPairingPeer>(
            *m_radio, peripheral, *SerialNumber::fromString(SerialText), fob.report());
        m_peer->setFault(fault);
        peripheral->setGattTable(m_peer->gattTable());
        return std::make_shared<DiscoveredDevice>(QStringLiteral("Quillmar E5F6"), peripheral, *m_scanner, mode, -55,
            fob.manufacturerData(), std::nullopt, *m_scene->clock);
    }

    // The account owns a fob, so this computer needs Bluetooth, which the system refuses.
    void refuseBluetooth()
    {
        auto user = User::make(
            QStringLiteral("ada@example.com"), QStringLiteral("Ada"), UserId(LowercaseUUID(QUuid::createUuid())), {});
        user->setKeys({ std::make_shared<Fob>(QStringLiteral("Desk"), user->id(), *SerialNumber::fromString(SerialText),
            EncryptionKey(AESKey(QByteArray(16, '\x01'))), 0.0, FirmwareVersion(731), std::nullopt, nullptr,
            KeyEnvironment {}) });
        m_scene->users().addUser(user);
        m_radio->setAuthorization(platform::BluetoothRadio::Authorization::denied);
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        m_radio = std::dynamic_pointer_cast<platform::MemoryBluetoothRadio>(
            m_scene->container->resolve(ServiceKeys::bluetoothRadio));
        QVERIFY(m_radio);
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::login(), m_scene->tracker);
        m_scanner = m_radio->makeCentralManager(m_scannerDelegate);
    }

    void cleanup()
    {
        m_peer.reset();
        m_scanner.reset();
        m_navigation.reset();
        m_radio.reset();
        m_scene.reset();
    }

    // "Search" always looks for fobs.
    void theInstructionsSearchForFobs()
    {
        const LoginResponse login = m_scene->demo->keys().seedAccountWithoutVault();
        PairFobInstructionView view(login, *m_navigation);
        QTest::mouseClick(view.searchButton(), Qt::LeftButton);
        QCOMPARE(m_navigation->path().size(), 1);
        QCOMPARE(m_navigation->path().constFirst().value<Destination>(),
            Destination(Destination::KeySearching { login, false }));
    }

    // At first start the onboarding is the main window's content, no dialog: Return still presses the
    // choice of a fob, the back arrow and "Search" once the keyboard is on them, as Space does.
    void theInstructionsAnswerReturn()
    {
        const auto seed = m_scene->demo->keys().seedVaultedAccount(QStringLiteral("vaulted2@example.com"));
        QMainWindow window;
        auto* onboarding = new OnboardingNavigationView(OnboardingType::login(), nullptr, m_scene->services());
        window.setCentralWidget(onboarding);
        window.resize(600, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto tabTo = [](const QString& name) {
            for (int presses = 0; presses < 20; ++presses) {
                QWidget* focus = QApplication::focusWidget();
                if (focus && focus->objectName() == name) {
                    return true;
                }
                QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Tab);
            }
            return false;
        };
        onboarding->viewModel()->push(Destination::ChooseKeyType { seed.login });
        QCOMPARE(onboarding->currentPage()->objectName(), QStringLiteral("chooseKeyTypeView"));
        QVERIFY(tabTo(QStringLiteral("chooseFob")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(onboarding->currentPage()->objectName(), QStringLiteral("pairFobInstructionView"));
        // The header's back arrow answers Return too.
        QVERIFY(tabTo(QStringLiteral("navigationBack")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(onboarding->currentPage()->objectName(), QStringLiteral("chooseKeyTypeView"));
        QVERIFY(tabTo(QStringLiteral("chooseFob")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(onboarding->currentPage()->objectName(), QStringLiteral("pairFobInstructionView"));
        QVERIFY(tabTo(QStringLiteral("search")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(onboarding->currentPage()->objectName(), QStringLiteral("scanningKeyView"));
    }

    // The onboarding opens each pairing screen for its destination, and the pairing screen for the
    // device picked from the list; the lock pairing screen puts this computer on the air for the phone.
    void theOnboardingOpensThePairingScreens()
    {
        const LoginResponse login = m_scene->demo->keys().seedAccountWithoutVault();
        OnboardingNavigationView onboarding(OnboardingType::login(), nullptr, m_scene->services());
        onboarding.show();
        OnboardingNavigationViewModel& path = *onboarding.viewModel();
        path.push(Destination::FobInstruction { login });
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("pairFobInstructionView"));
        QTest::mouseClick(onboarding.currentPage()->findChild<QPushButton*>(QStringLiteral("search")), Qt::LeftButton);
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("scanningKeyView"));
        QTRY_COMPARE(m_radio->scanningManagers(), 1);
        m_radio->advertise(m_radio->peripheral(QUuid::createUuid()), fobInMode(PairingMode::additional).report(), -60);
        QTest::mouseClick(
            onboarding.currentPage()->findChild<QPushButton*>(QStringLiteral("deviceRow")), Qt::LeftButton);
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("pairingKeyView"));
        QCOMPARE(path.path().size(), 3);

        path.resetPath();
        path.push(Destination::PairingWithLock { login, LockId(LowercaseUUID(QUuid::createUuid())) });
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("pairingLockView"));
        QTRY_VERIFY(!m_radio->advertisements().isEmpty());
        QVERIFY(m_radio->advertisements().constFirst().localName.startsWith(u"QMG0"));
        QVERIFY(m_scene->banners.isEmpty());
    }

    // With nothing in range only the spinner shows; the hint comes 5 s after the screen opened. The
    // phone search first registers this computer and says it is ready to pair.
    void theHintComesAfterFiveQuietSeconds_data()
    {
        QTest::addColumn<bool>("isQuillmarGo");
        QTest::addColumn<QString>("hint");
        QTest::newRow("fob") << false << QStringLiteral("Don't see your key? Go back for instructions.");
        QTest::newRow("phone") << true
                               << QStringLiteral("Don't see your device? If you're using an iOS device, go back to the "
                                                 "Home Screen and wait a few seconds then reopen the app.");
    }
    void theHintComesAfterFiveQuietSeconds()
    {
        QFETCH(bool, isQuillmarGo);
        QFETCH(QString, hint);
        ScanningKeyView view(
            m_scene->demo->keys().seedAccountWithoutVault(), isQuillmarGo, *m_navigation, m_scene->services());
        view.show();
        // A phone key is looked for under two services.
        QTRY_COMPARE(m_radio->scanningManagers(), isQuillmarGo ? 2 : 1);
        if (isQuillmarGo) {
            QCOMPARE(m_scene->demo->web().requestsTo(QStringLiteral("/api/register-lock-install")).size(), 1);
            QCOMPARE(m_scene->demo->web().requestsTo(QStringLiteral("/api/dezuziduze/ready-to-pair")).size(), 1);
        }
        auto* label = view.findChild<QLabel*>(QStringLiteral("scanningHint"));
        QCOMPARE(view.currentContent()->objectName(), QStringLiteral("waiting"));
        m_scene->clock->advance(ScanningKeyView::HintDelay - 1ms);
        QVERIFY(!label->isVisible());
        m_scene->clock->advance(1ms);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), hint);
    }

    // A fob found early replaces the spinner for good (no hint, even later); picking it pushes it as
    // it is. Bluetooth turning unusable replaces the list.
    void aFoundFobIsListedAndPicked()
    {
        ScanningKeyView view(
            m_scene->demo->keys().seedAccountWithoutVault(), false, *m_navigation, m_scene->services());
        view.show();
        QTRY_COMPARE(m_radio->scanningManagers(), 1);
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        m_radio->advertise(peripheral, fobInMode(PairingMode::firstTime).report(), -60);
        m_radio->advertise(peripheral, fobInMode(PairingMode::firstTime).report(), -58);
        QCOMPARE(view.currentContent()->objectName(), QStringLiteral("discoveredDevices"));
        const auto rows = view.findChildren<QPushButton*>(QStringLiteral("deviceRow"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->findChild<ListRowTwoRowView*>()->detail(), QStringLiteral("First Time Pairing"));
        m_scene->clock->advance(ScanningKeyView::HintDelay);
        QVERIFY(!view.showsInstruction());

        QTest::mouseClick(rows.first(), Qt::LeftButton);
        QCOMPARE(m_navigation->path().size(), 1);
        const auto picked = m_navigation->path().constFirst().value<std::shared_ptr<DiscoveredDevice>>();
        QCOMPARE(picked, view.viewModel()->discoveredDevices().constFirst());

        view.viewModel()->setBluetoothDisabled(true);
        QCOMPARE(view.currentContent()->objectName(), QStringLiteral("bluetoothDisabled"));
    }

    // With the adapter switched off the search says so at once, and the usual hint comes back once
    // the adapter is on again.
    void anAdapterSwitchedOffIsSaidAtOnce()
    {
        ScanningKeyView view(
            m_scene->demo->keys().seedAccountWithoutVault(), false, *m_navigation, m_scene->services());
        view.show();
        QTRY_COMPARE(m_radio->scanningManagers(), 1);
        auto* label = view.findChild<QLabel*>(QStringLiteral("scanningHint"));
        QVERIFY(!label->isVisible());
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOff);
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Bluetooth is off. Turn on Bluetooth to find your key."));
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOn);
        QTRY_VERIFY(!label->isVisible());
        m_scene->clock->advance(ScanningKeyView::HintDelay);
        QTRY_COMPARE(label->text(), QStringLiteral("Don't see your key? Go back for instructions."));
    }

    // Refused Bluetooth: the notice and the alert instead of a scan.
    void refusedBluetoothStartsNoScan()
    {
        refuseBluetooth();
        ScanningKeyView view(
            m_scene->demo->keys().seedAccountWithoutVault(), false, *m_navigation, m_scene->services());
        view.show();
        QCOMPARE(view.currentContent()->objectName(), QStringLiteral("bluetoothDisabled"));
        QVERIFY(view.bluetoothAlert());
        QVERIFY(test::drained(&view, 3));
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    // The picture follows the platform, else the manufacturer data's firmware: none is an iPhone, 100
    // and 200 an Android phone, anything else a fob. The pairing screen draws the same kind.
    void thePictureFollowsThePlatformThenTheFirmware_data()
    {
        QTest::addColumn<std::optional<DevicePlatformType>>("type");
        QTest::addColumn<std::optional<int>>("firmware");
        QTest::addColumn<QString>("icon");
        const QString fob = QStringLiteral("fob.radiowaves.fill");
        const QString phone = QStringLiteral("iphone.radiowaves.left.and.right");
        const QString android = QStringLiteral("android.radiowaves.left.and.right.fill");
        const std::optional<int> none;
        QTest::newRow("fob type") << std::optional(DevicePlatformType::fob) << none << fob;
        QTest::newRow("iPhone type") << std::optional(DevicePlatformType::iPhone) << std::optional(101) << phone;
        QTest::newRow("android type") << std::optional(DevicePlatformType::android) << none << android;
        QTest::newRow("nothing") << std::optional<DevicePlatformType>() << none << phone;
        QTest::newRow("firmware 100") << std::optional<DevicePlatformType>() << std::optional(100) << android;
        QTest::newRow("firmware 200") << std::optional<DevicePlatformType>() << std::optional(200) << android;
        QTest::newRow("firmware 101") << std::optional<DevicePlatformType>() << std::optional(101) << fob;
    }
    void thePictureFollowsThePlatformThenTheFirmware()
    {
        QFETCH(std::optional<DevicePlatformType>, type);
        QFETCH(std::optional<int>, firmware);
        QFETCH(QString, icon);
        std::optional<ManufacturerData> data;
        if (firmware) {
            data = fobInMode(PairingMode::additional, quint16(*firmware)).manufacturerData();
        }
        const auto device
            = std::make_shared<DiscoveredDevice>(QStringLiteral("Key"), m_radio->peripheral(QUuid::createUuid()),
                *m_scanner, PairingMode::additional, -60, data, type, *m_scene->clock);
        DiscoverdDeviceView row(device);
        QCOMPARE(row.icon()->name(), icon);
        QCOMPARE(row.row()->detail(), QStringLiteral("Additional Pairing"));
        // Laid out by the shared centring label: the name starts after its icon column and gap.
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.row()->mapTo(&row, QPoint()).x(), 22 + 16);
        const PairingKeyView pairing(
            m_scene->demo->keys().seedAccountWithoutVault(), device, *m_navigation, m_scene->services());
        QCOMPARE(pairing.fobIcon() != nullptr, icon == QStringLiteral("fob.radiowaves.fill"));
    }

    // While the fob makes its key the bar goes, the spinner and its note show, and the fob's red light
    // goes out while it flashes three times as fast; back to a fraction, all three return.
    void makingTheKeyShowsTheSpinnerAndSpeedsTheFob()
    {
        const auto device = pairingDevice(PairingMode::firstTime, SimulatedPairingPeer::Fault::none);
        PairingKeyView view(
            m_scene->demo->keys().seedAccountWithoutVault(), device, *m_navigation, m_scene->services());
        struct Shown {
            bool generating;
            bool bar;
            bool fobGenerating;
            std::chrono::milliseconds period;
            qreal red;
        };
        QList<Shown> shown;
        connect(view.viewModel(), &PairingKeyViewModel::progressChanged, &view, [&] {
            shown.append({ view.showsGeneratingKey(), view.progressBar()->isVisible(), view.fobIcon()->generatingKey(),
                view.fobIcon()->period(), view.fobIcon()->lightOpacity(PairingFobIcon::Light::red) });
        });
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->users().activeUser(), SignInTimeout);
        const auto making = std::find_if(shown.begin(), shown.end(), [](const Shown& each) { return each.generating; });
        QVERIFY(making != shown.end());
        QVERIFY(!making->bar);
        QVERIFY(making->fobGenerating);
        QCOMPARE(making->period, PairingFobIcon::Period / 3);
        QCOMPARE(making->red, 0.0);
        const Shown& after = *std::next(making);
        QVERIFY(!after.generating);
        QVERIFY(after.bar);
        QVERIFY(!after.fobGenerating);
        QCOMPARE(after.period, PairingFobIcon::Period);
        QVERIFY(view.progressBar()->value() >= 900);
    }

    // A failure shows its banner and, 3 s later, steps back past the scanning screen when the path is
    // deep enough.
    void aFailureStepsBackTwoScreens_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("left");
        QTest::newRow("path of 2") << 2 << 2;
        QTest::newRow("path of 4") << 4 << 2;
    }
    void aFailureStepsBackTwoScreens()
    {
        QFETCH(int, depth);
        QFETCH(int, left);
        const LoginResponse login = m_scene->demo->keys().seedAccountWithoutVault();
        const auto device = pairingDevice(PairingMode::additional, SimulatedPairingPeer::Fault::noSerialCharacteristic);
        if (depth == 4) {
            m_navigation->push(Destination::ChooseKeyType { login });
            m_navigation->push(Destination::FobInstruction { login });
        }
        m_navigation->push(Destination::KeySearching { login, false });
        m_navigation->pushValue(QVariant::fromValue(device));
        PairingKeyView view(login, device, *m_navigation, m_scene->services());
        view.show();
        QTRY_COMPARE(m_scene->banners,
            QStringList { QStringLiteral("Pairing Central Error / Can't find characteristics Serial Number") });
        m_scene->clock->advance(PairingKeyView::StepBackDelay - 1ms);
        QCOMPARE(m_navigation->path().size(), depth);
        m_scene->clock->advance(1ms);
        QCOMPARE(m_navigation->path().size(), left);
    }

    // A vaulted account whose vault this computer cannot reach: the sheet asks for the recovery code
    // before the radio is touched. "Why" opens the help page; a malformed code sends nothing and
    // marks the field; the printed code closes the sheet and the pairing runs again, to the sign-in.
    void theRecoveryCodeSheetResumesThePairing()
    {
        const auto seed = m_scene->demo->keys().seedVaultedAccount(QStringLiteral("vaulted2@example.com"));
        const auto device = pairingDevice(PairingMode::firstTime, SimulatedPairingPeer::Fault::none);
        PairingKeyView view(seed.login, device, *m_navigation, m_scene->services());
        view.show();
        QTRY_VERIFY(view.recoverySheet());
        QCOMPARE(m_radio->connectionAttempts(), 0);
        auto* sheet = view.recoverySheet()->findChild<EnterRecoveryCodeForFirstTimePairView*>();
        QVERIFY(
            sheet->findChild<QLabel*>(QStringLiteral("recoveryPrompt"))->text().contains(u"\"vaulted2@example.com\""));

        QTest::mouseClick(sheet->whyButton(), Qt::LeftButton);
        QCOMPARE(m_scene->urlOpener->opened, QList<QUrl> { WebLinks::primaryKeyRequired() });
        // Without a browser the page's address is given to open by hand.
        m_scene->urlOpener->accepts = false;
        QTest::mouseClick(sheet->whyButton(), Qt::LeftButton);
        QTRY_COMPARE(m_scene->banners,
            QStringList { u"No browser opened / Open %1 in your browser."_qs.arg(
                WebLinks::primaryKeyRequired().toDisplayString()) });
        m_scene->urlOpener->accepts = true;
        m_scene->banners.clear();

        const auto recoveryRequests = [this] {
            return m_scene->demo->web().requestsTo(QStringLiteral("/api/recovery/get-recovery-key")).size();
        };
        QTest::keyClicks(sheet->field()->lineEdit(), QStringLiteral("abc"));
        QTest::keyClick(sheet->field()->lineEdit(), Qt::Key_Return);
        QVERIFY(sheet->field()->showsError());
        QCOMPARE(recoveryRequests(), 0);

        sheet->field()->lineEdit()->clear();
        QTest::keyClicks(sheet->field()->lineEdit(), displayString(seed.recoveryKey).replace(u'\n', u' '));
        QTest::mouseClick(sheet->field()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!view.recoverySheet());
        QCOMPARE(recoveryRequests(), 1);
        QVERIFY(!view.viewModel()->needToEnterRecoveryCode());
        QTRY_VERIFY(m_radio->connectionAttempts() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->users().activeUser(), SignInTimeout);
        QCOMPARE(m_scene->users().activeUser()->email(), QStringLiteral("vaulted2@example.com"));
    }

    // A fob of the account paired again whose key no longer opens the vault: the recovery code takes
    // the place of the pairing's screens, so one recovery screen shows and back leads to the choice of
    // key, with no finished pairing screen left to start again.
    void theRecoveryCodeTakesThePlaceOfAFailedPairing()
    {
        const auto seed = m_scene->demo->keys().seedVaultedAccount(QStringLiteral("vaulted2@example.com"));
        // The service seals the vault's key for this serial number under a key the fob no longer holds.
        m_scene->demo->keys().addKey(
            seed.login.userId, SerialText, QByteArray(16, '\x05'), LockId(LowercaseUUID(QUuid::createUuid())));
        OnboardingNavigationView onboarding(OnboardingType::login(), nullptr, m_scene->services());
        onboarding.resize(600, 600);
        onboarding.show();
        onboarding.viewModel()->push(Destination::ChooseKeyType { seed.login });
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("chooseKeyTypeView"));
        QTest::mouseClick(
            onboarding.currentPage()->findChild<QPushButton*>(QStringLiteral("chooseFob")), Qt::LeftButton);
        QTest::mouseClick(onboarding.currentPage()->findChild<QPushButton*>(QStringLiteral("search")), Qt::LeftButton);
        QTRY_COMPARE(m_radio->scanningManagers(), 1);

        // In additional-pairing mode, holding the key it agreed with the service's pairing key.
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        m_peer = std::make_unique<SimulatedPairingPeer>(
            *m_radio, peripheral, *SerialNumber::fromString(SerialText), fobInMode(PairingMode::additional).report());
        m_peer->holdKeyAgreedWith(
            EllipticCurve::fromPrivateKey(m_scene->demo->keys().pairingKey(SerialText))->publicKey());
        peripheral->setGattTable(m_peer->gattTable());
        m_radio->advertise(peripheral, fobInMode(PairingMode::additional).report(), -60);
        QVERIFY(onboarding.currentPage()->findChild<QPushButton*>(QStringLiteral("deviceRow")));
        QTest::mouseClick(
            onboarding.currentPage()->findChild<QPushButton*>(QStringLiteral("deviceRow")), Qt::LeftButton);
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("pairingKeyView"));

        QTRY_COMPARE_WITH_TIMEOUT(
            onboarding.currentPage()->objectName(), QStringLiteral("confirmRecoveryCodeView"), 20000);
        const QVariantList path = onboarding.viewModel()->path();
        QCOMPARE(path.size(), 2);
        QCOMPARE(path.constFirst().value<Destination>(), Destination(Destination::ChooseKeyType { seed.login }));
        QTRY_VERIFY(onboarding.findChildren<PairingKeyView*>().isEmpty());
        QCOMPARE(onboarding.findChildren<ConfirmRecoveryCodeView*>().size(), 1);

        QTest::mouseClick(onboarding.findChild<QPushButton*>(QStringLiteral("navigationBack")), Qt::LeftButton);
        QCOMPARE(onboarding.currentPage()->objectName(), QStringLiteral("chooseKeyTypeView"));
        QCOMPARE(onboarding.viewModel()->path().size(), 1);
        QVERIFY(m_scene->banners.isEmpty());
    }

    // "Close" ends the sheet and starts nothing.
    void closingTheSheetStartsNothing()
    {
        const auto seed = m_scene->demo->keys().seedVaultedAccount(QStringLiteral("vaulted2@example.com"));
        const auto device = pairingDevice(PairingMode::firstTime, SimulatedPairingPeer::Fault::none);
        PairingKeyView view(seed.login, device, *m_navigation, m_scene->services());
        view.show();
        QTRY_VERIFY(view.recoverySheet());
        auto* sheet = view.recoverySheet()->findChild<EnterRecoveryCodeForFirstTimePairView*>();
        QTest::keyClicks(sheet->field()->lineEdit(), displayString(seed.recoveryKey).replace(u'\n', u' ').left(10));
        const qsizetype fetchesBefore = test::requestsMade(u"recovery/get-recovery-key");
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!view.recoverySheet());
        QVERIFY(test::drained(&view, 3));
        QCOMPARE(test::requestsMade(u"recovery/get-recovery-key"), fetchesBefore);
        QVERIFY(!view.viewModel()->needToEnterRecoveryCode());
        QVERIFY(!view.viewModel()->isPairing());
        QCOMPARE(m_scene->demo->web().requestsTo(QStringLiteral("/api/recovery/get-recovery-key")).size(), 0);
        QCOMPARE(m_radio->connectionAttempts(), 0);
    }

    // Adding an account whose key pairs for the first time while this computer cannot reach the
    // account's vault, in the main window's Add Account sheet: the recovery code sheet lies over the
    // Add Account sheet, not beside it, and closing it without a code leaves the keys found, where the
    // user goes on, instead of a pairing screen that waits for nothing.
    void closingTheRecoverySheetLeavesTheKeysFound()
    {
        const auto seed = m_scene->demo->keys().seedVaultedAccount(QStringLiteral("vaulted2@example.com"));
        test::VaultSplitWindow main(WindowOwner);
        test::OnboardingScene* scene = m_scene.get();
        MainSplitView* split = main.open(QRect(100, 80, 1100, 760), {}, [scene] { return scene->services(); });
        main.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.window.get()));
        main.appManager->openOnboarding(OnboardingType::manageAccounts());
        SheetHost* addAccount = split->onboardingSheet();
        QVERIFY(addAccount);
        QVERIFY(QTest::qWaitForWindowActive(addAccount));
        auto* onboarding = addAccount->findChild<OnboardingNavigationView*>();
        // Signed in as the account (the sign-in screens have tests of their own), on to its key.
        onboarding->viewModel()->push(Destination::ChooseKeyType { seed.login });
        QTest::mouseClick(
            onboarding->currentPage()->findChild<QPushButton*>(QStringLiteral("chooseFob")), Qt::LeftButton);
        QTest::mouseClick(onboarding->currentPage()->findChild<QPushButton*>(QStringLiteral("search")), Qt::LeftButton);
        QTRY_COMPARE(m_radio->scanningManagers(), 1);
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        m_peer = std::make_unique<SimulatedPairingPeer>(
            *m_radio, peripheral, *SerialNumber::fromString(SerialText), fobInMode(PairingMode::firstTime).report());
        peripheral->setGattTable(m_peer->gattTable());
        m_radio->advertise(peripheral, fobInMode(PairingMode::firstTime).report(), -60);
        QPushButton* row = nullptr;
        QTRY_VERIFY((row = onboarding->currentPage()->findChild<QPushButton*>(QStringLiteral("deviceRow"))));
        QTest::mouseClick(row, Qt::LeftButton);
        // Both go with the pairing screen once it is left: watched, not held.
        const QPointer<PairingKeyView> pairing = qobject_cast<PairingKeyView*>(onboarding->currentPage());
        QVERIFY(pairing);
        QTRY_VERIFY(pairing->recoverySheet() && pairing->recoverySheet()->isVisible());
        const QPointer<SheetHost> recovery = pairing->recoverySheet();
        QVERIFY(QTest::qWaitForWindowActive(recovery));

        // One screen: the recovery sheet covers the Add Account sheet it belongs to.
        QCOMPARE(recovery->parentWidget(), addAccount);
        QTRY_VERIFY2(recovery->frameGeometry().contains(addAccount->geometry()),
            qPrintable(u"recovery %1,%2 %3x%4, add account %5,%6 %7x%8"_qs.arg(recovery->frameGeometry().x())
                           .arg(recovery->frameGeometry().y())
                           .arg(recovery->frameGeometry().width())
                           .arg(recovery->frameGeometry().height())
                           .arg(addAccount->geometry().x())
                           .arg(addAccount->geometry().y())
                           .arg(addAccount->geometry().width())
                           .arg(addAccount->geometry().height())));
        test::saveScreenshot(*main.window, u"pairing-recovery-sheet.png"_qs);

        auto* sheet = recovery->findChild<EnterRecoveryCodeForFirstTimePairView*>();
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!recovery);
        QTRY_COMPARE(onboarding->currentPage()->objectName(), QStringLiteral("scanningKeyView"));
        QVERIFY(QTest::qWaitForWindowActive(addAccount));
        QTRY_VERIFY(QApplication::focusWidget() && addAccount->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(onboarding->currentPage()->isVisible() && onboarding->currentPage()->isEnabled());
        QCOMPARE(m_radio->connectionAttempts(), 0);
        test::saveScreenshot(*main.window, u"pairing-recovery-closed.png"_qs);
    }
};

QTEST_MAIN(TestPairingScreens)
#include "TestPairingScreens.moc"
