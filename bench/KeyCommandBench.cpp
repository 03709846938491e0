// The phone-key central's work on the GUI thread: one key status as a phone notifies it (decoded,
// opened with AES-ECB, matched among the eight salts a key may hold, the verdict encoded and
// written), and one tick of the signal timer over 50 connected phone keys. The phones are the
// simulated radio's, whose writes and reads only queue an event: the figures are the manager's own.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/KeyCommandChannel.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

namespace {

QUuid keyService()
{
    return GattServices::keyService().rawValue();
}

QUuid keyCommand()
{
    return GattCharacteristics::keyCommand().rawValue();
}

void drain()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
}

// The keys' clock: each status or reading is taken a minute after the one before, as the heartbeat
// paces them, so the keys' statistics windows hold what they hold in use rather than every sample.
class SteppingClock : public Clock {
public:
    QDateTime now() const override { return m_now; }
    Timer* createTimer(QObject* parent = nullptr) override { return Clock::system().createTimer(parent); }
    void step() { m_now = m_now.addSecs(60); }

private:
    QDateTime m_now = QDateTime::currentDateTimeUtc();
};

// Users with phone keys on the simulated radio and the central over them.
struct Phones {
    SteppingClock keyClock;
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<UserStore> store = std::make_shared<UserStore>(keychain, UserEnvironment {});
    std::shared_ptr<platform::MemoryBluetoothRadio> radio = std::make_shared<platform::MemoryBluetoothRadio>();
    KeyEnvironment environment;
    std::shared_ptr<User> user;
    QList<std::shared_ptr<QuillmarGo>> keys;
    QList<std::shared_ptr<platform::MemoryBluetoothPeripheral>> peripherals;
    std::unique_ptr<KeyAuthCentralManager> manager;
    // The salts the first phone opened, newest last.
    QList<Salt> opened;

    explicit Phones(int count)
    {
        environment.localLockId = std::make_shared<LocalLockId>(keychain);
        environment.clock = &keyClock;
        user = User::make(u"bench@example.com"_qs, u"Bench"_qs, UserId(LowercaseUUID(QUuid::createUuid())), {});
        store->addUser(user);
        for (int i = 0; i < count; ++i) {
            const QUuid identifier = QUuid::createUuid();
            const QString serial
                = QStringLiteral("0A:1B:2C:3D:%1:%2").arg(i / 256, 2, 16, QChar(u'0')).arg(i % 256, 2, 16, QChar(u'0'));
            auto key = std::make_shared<QuillmarGo>(u"Phone"_qs, user->id(), DevicePlatformType::iPhone,
                *SerialNumber::fromString(serial), EncryptionKey(AESKey(makeSalt().rawValue())),
                PeripheralId(LowercaseUUID(identifier)), nullptr, environment);
            user->addKey(key);
            keys.append(key);
            auto peripheral = radio->peripheral(identifier);
            platform::MemoryBluetoothPeripheral::Characteristic characteristic;
            const EncryptionKey sealing = key->encryptionKey();
            characteristic.write = [this, sealing, first = i == 0](const QByteArray& value) {
                const CentralCommand command = BinaryDecoder::decode<CentralCommand>(value);
                if (const auto* salt = command.as<CentralCommand::KeyUpdateSalt>(); salt && first) {
                    opened.append(*sealing.decrypt(salt->salt, EncryptionKey::Padding::None));
                }
            };
            platform::MemoryBluetoothPeripheral::GattTable table;
            table[keyService()][keyCommand()] = characteristic;
            peripheral->setGattTable(table);
            peripheral->setSubscriptionHandler(keyService(), keyCommand(), [](bool) {});
            peripherals.append(peripheral);
        }
        manager = std::make_unique<KeyAuthCentralManager>(radio, store, nullptr, Clock::system());
        drain();
    }
};

void BM_NotifyKeyStatus(benchmark::State& state)
{
    Phones phones(1);
    auto& peripheral = *phones.peripherals.first();
    if (!keyCommandCharacteristic(peripheral)) {
        state.SkipWithError("the phone did not subscribe");
        return;
    }
    const KeyLockId keyLockId = *phones.keys.first()->keyLockId();
    const EncryptionKey& sealing = phones.keys.first()->encryptionKey();
    for (int i = 0; i < KeyAuthCentralManager::MaxSaltsPerKey; ++i) {
        phones.manager->refreshSalts();
    }
    drain();
    for (auto _ : state) {
        state.PauseTiming();
        phones.keyClock.step();
        // A new salt, so the key holds eight and the answer matches the newest, after seven others.
        phones.manager->refreshSalts();
        drain();
        const QByteArray value = BinaryEncoder::encode(
            *PeripheralCommand::encryptedKeyStatus(KeyStatusData { true, phones.opened.last() }, keyLockId, sealing));
        state.ResumeTiming();
        phones.manager->peripheralDidUpdateValue(peripheral, keyService(), keyCommand(), value, std::nullopt);
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    if (phones.keys.first()->state() != QuillmarGo::State::connected) {
        state.SkipWithError("the status did not verify");
    }
}
BENCHMARK(BM_NotifyKeyStatus)->Unit(benchmark::kMicrosecond);

void BM_SignalTickOverFiftyKeys(benchmark::State& state)
{
    Phones phones(50);
    for (const auto& key : phones.keys) {
        key->setState(QuillmarGo::State::connected);
        key->setIsEnabled(false);
    }
    int reads = 0;
    for (auto _ : state) {
        const int before = phones.peripherals.first()->rssiReads();
        phones.manager->readRSSIOfConnectedKeys();
        reads += phones.peripherals.first()->rssiReads() - before;
        state.PauseTiming();
        phones.keyClock.step();
        drain();
        state.ResumeTiming();
    }
    if (reads != int(state.iterations())) {
        state.SkipWithError("not every tick read the phones");
    }
}
BENCHMARK(BM_SignalTickOverFiftyKeys)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The log lines stay in the process's store, as in the application; the terminal copy is left out.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
