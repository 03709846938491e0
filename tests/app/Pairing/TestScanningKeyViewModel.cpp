#include <QSignalSpy>
#include <QTest>

#include "app/KeyAuth/KeyScanningManager.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/ScanningKeyViewModel.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/SetupError.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SimulatedPhoneKey.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using quillmar::test::ManualClock;
using quillmar::test::SimulatedPhoneKey;

// The list of keys to pair as the screen shows it, and the records in it.
class TestScanningKeyViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::unique_ptr<UserStore> m_userStore;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    ManualClock m_clock;

    std::unique_ptr<ScanningKeyViewModel> makeModel(const LoginResponse& login, bool isQuillmarGo = true)
    {
        auto radio = m_radio;
        return std::make_unique<ScanningKeyViewModel>(login, isQuillmarGo,
            ScanningKeyViewModel::Services { *m_userStore, [radio] { return radio; },
                std::make_shared<SetupWebClient>(m_web->makeClient()), std::make_shared<LocalLockId>(m_keychain),
                m_clock });
    }

    QStringList pathsAsked() const
    {
        QStringList paths;
        for (const FakeWebService::Request& request : m_web->requests()) {
            paths.append(request.path);
        }
        return paths;
    }

private Q_SLOTS:
    void init()
    {
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_userStore = std::make_unique<UserStore>(m_keychain, UserEnvironment {});
        m_radio = std::make_shared<platform::MemoryBluetoothRadio>();
    }

    void cleanup()
    {
        m_keys.reset();
        m_web.reset();
    }

    // The phone-key search registers this computer and says it is ready before it scans; the list
    // keeps each phone once, where it first appeared, holding the scanner's latest record.
    void aPhoneKeySearchListsEachPhoneOnceInOrder()
    {
        const LoginResponse login = m_keys->seedAccountWithoutVault();
        const auto model = makeModel(login);
        test::await(model->startQuillmarGoScanning());
        QVERIFY(pathsAsked().join(u' ').contains(u"register-lock-install"));
        QVERIFY(pathsAsked().constLast().endsWith(u"ready-to-pair"));
        QVERIFY(model->scanningManager());
        QTRY_COMPARE(m_radio->scanningManagers(), 2);

        SimulatedPhoneKey ada;
        SimulatedPhoneKey bob;
        const auto adaPhone = m_radio->peripheral(QUuid::createUuid());
        const auto bobPhone = m_radio->peripheral(QUuid::createUuid());
        // Phones that name themselves and carry the pairing text in their manufacturer data.
        adaPhone->setName(u"Ada"_qs);
        bobPhone->setName(u"Bob"_qs);
        ada.setTextIn(SimulatedPhoneKey::TextIn::manufacturerData);
        bob.setTextIn(SimulatedPhoneKey::TextIn::manufacturerData);
        m_radio->advertise(adaPhone, ada.report(), -60);
        m_radio->advertise(bobPhone, bob.report(), -60);
        ada.setMode(PairingMode::additional);
        m_radio->advertise(adaPhone, ada.report(), -58);

        const auto& devices = model->discoveredDevices();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(0)->name(), u"Ada"_qs);
        QCOMPARE(devices.at(0)->pairingMode(), PairingMode::additional);
        QCOMPARE(devices.at(0), model->scanningManager()->discoveredDevices().at(0));
        QCOMPARE(devices.at(1)->name(), u"Bob"_qs);
    }

    void aFailedLockRegistrationStartsNoScanAndAsksNoMore()
    {
        const LoginResponse login = m_keys->seedAccountWithoutVault();
        m_keys->failNext(u"register-lock-install"_qs, FakeKeyService::UnknownLock);
        const auto model = makeModel(login);
        QVERIFY_THROWS_EXCEPTION(SetupError, test::await(model->startQuillmarGoScanning()));
        QVERIFY(!model->scanningManager());
        QVERIFY(!pathsAsked().join(u' ').contains(u"ready-to-pair"));
        QVERIFY(test::drained(model.get(), 3));
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    void closingTheScreenStopsTheScanner()
    {
        auto model = makeModel(m_keys->seedAccountWithoutVault(), false);
        model->startFobScanning();
        QTRY_COMPARE(m_radio->scanningManagers(), 1);
        model.reset();
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    // Every sample goes into the history, also one equal to the last; the record describes itself for
    // the logs and counts as the same device only with the same name and mode.
    void aDiscoveredDeviceKeepsEverySample()
    {
        platform::MemoryBluetoothRadio radio;
        struct : platform::BluetoothCentralManagerDelegate {
            void centralManagerDidUpdateState(platform::BluetoothRadio::State) override { }
            void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>&,
                const platform::BluetoothAdvertisement&, int) override
            {
            }
        } delegate;
        const auto manager = radio.makeCentralManager(delegate);
        const auto peripheral = radio.peripheral(QUuid(u"8a6b3c1d-0000-4000-8000-000000000001"_qs));
        DiscoveredDevice device(
            u"Ada"_qs, peripheral, *manager, PairingMode::firstTime, -70, std::nullopt, std::nullopt, m_clock);
        const auto rawSamples = [&device] {
            QList<double> raw;
            for (const Statistic& sample : device.rssiStats()->values()) {
                if (sample.type == Statistic::raw) {
                    raw.append(sample.value);
                }
            }
            return raw;
        };
        QSignalSpy changed(&device, &DiscoveredDevice::rssiChanged);
        m_clock.advance(std::chrono::seconds(1));
        device.setRssi(-60);
        m_clock.advance(std::chrono::seconds(1));
        device.setRssi(-60);
        QCOMPARE(changed.size(), 2);
        // The window keeps its last 30 s, so count from the end.
        QCOMPARE(rawSamples().last(3), QList<double>({ -70, -60, -60 }));
        QCOMPARE(device.id(), PeripheralId(LowercaseUUID(peripheral->identifier())));
        QCOMPARE(device.description(), u"Ada: 8A6B3C1D-0000-4000-8000-000000000001 First Time Pairing"_qs);

        DiscoveredDevice renamed(
            u"Bob"_qs, peripheral, *manager, PairingMode::firstTime, -70, std::nullopt, std::nullopt, m_clock);
        DiscoveredDevice again(
            u"Ada"_qs, peripheral, *manager, PairingMode::firstTime, -40, std::nullopt, std::nullopt, m_clock);
        QVERIFY(!device.sameAs(renamed));
        QVERIFY(device.sameAs(again));
    }
};

QTEST_GUILESS_MAIN(TestScanningKeyViewModel)
#include "TestScanningKeyViewModel.moc"
