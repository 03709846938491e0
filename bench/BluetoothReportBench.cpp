// Advertisement reports from BlueZ through our decoder and the fob central: 200 unrelated devices and
// 4 paired fobs, as the radio receives them in a crowded room. The "Prepared" rows hand the radio
// PropertiesChanged signals recorded once from a fake BlueZ, already demarshalled as Qt D-Bus delivers
// them: the decoder's and the fob central's own cost. The "OverTheBus" rows send every report through
// a private dbus-daemon, so they add marshalling, the daemon and demarshalling.

#include <array>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QTest>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;

namespace {

constexpr int UnrelatedDevices = 200;
constexpr int Fobs = 4;

// Counts every report the radio hands a manager that scans for everything.
struct ReportCounter : platform::BluetoothCentralManagerDelegate {
    qint64 reports = 0;
    void centralManagerDidUpdateState(platform::BluetoothRadio::State) override { }
    void centralManagerDidDiscover(
        const std::shared_ptr<platform::BluetoothPeripheral>&, const platform::BluetoothAdvertisement&, int) override
    {
        ++reports;
    }
};

// Keeps the PropertiesChanged signals the radio's bus delivers, by device path, in the form the
// radio's own slot receives them.
class SignalRecorder : public QObject {
    Q_OBJECT

public:
    struct Signal {
        QString interface;
        QVariantMap changed;
        QStringList invalidated;
        QDBusMessage message;
    };
    QHash<QString, QList<Signal>> byPath;
    qint64 count = 0;

public Q_SLOTS:
    void record(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
        const QDBusMessage& message)
    {
        byPath[message.path()].append({ interface, changed, invalidated, message });
        ++count;
    }
};

struct Room {
    test::PrivateDBusDaemon daemon;
    std::optional<QDBusConnection> peer;
    std::optional<QDBusConnection> backend;
    std::unique_ptr<test::FakeBluez> bluez;
    std::shared_ptr<platform::BluezBluetoothRadio> radio;
    std::shared_ptr<UserStore> store;
    std::unique_ptr<FobCentralManager> central;
    ReportCounter counter;
    std::unique_ptr<platform::BluetoothCentralManager> counting;
    QStringList unrelated;
    QList<std::pair<QString, std::shared_ptr<test::SimulatedFob>>> fobs;
    QString error;
    SignalRecorder recorder;
    QMetaMethod propertiesChanged;

    Room()
    {
        if (const std::optional<QString> failed = daemon.start()) {
            error = *failed;
            return;
        }
        peer = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("bench-peer"));
        backend = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("bench-backend"));
        bluez = std::make_unique<test::FakeBluez>(*peer);
        bluez->addAdapter(true);
        for (int i = 0; i < UnrelatedDevices; ++i) {
            test::FakeBluez::DeviceDescription fakeDevice;
            fakeDevice.address = QStringLiteral("AA:00:00:00:%1:%2")
                                     .arg(i / 256, 2, 16, QLatin1Char('0'))
                                     .arg(i % 256, 2, 16, QLatin1Char('0'));
            unrelated.append(bluez->addDevice(fakeDevice));
        }
        auto keychain = std::make_shared<platform::MemoryKeychain>();
        const UserId owner(LowercaseUUID(QUuid::createUuid()));
        QList<std::shared_ptr<Key>> keys;
        for (int i = 0; i < Fobs; ++i) {
            const SerialNumber serial
                = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:%1").arg(i, 2, 10, QLatin1Char('0')));
            const EncryptionKey key(AESKey(QByteArray(16, char(i + 1))));
            auto fob = std::make_shared<test::SimulatedFob>(
                serial, key, 731, KeyMode::unlocking, QDateTime::currentDateTime());
            test::FakeBluez::DeviceDescription fakeDevice;
            fakeDevice.address = QStringLiteral("BB:00:00:00:00:%1").arg(i, 2, 10, QLatin1Char('0'));
            fobs.append({ bluez->addDevice(fakeDevice), fob });
            keys.append(
                std::make_shared<Fob>(QStringLiteral("Fob %1").arg(i), owner, serial, key, 0.0, FirmwareVersion(731)));
        }
        if (!bluez->start()) {
            error = QStringLiteral("org.bluez could not be owned");
            return;
        }
        radio = std::make_shared<platform::BluezBluetoothRadio>(*backend);
        store = std::make_shared<UserStore>(keychain, UserEnvironment {});
        store->setUsers({ User::make(QStringLiteral("bench@example.com"), QStringLiteral("Bench"), owner, keys) });
        central = std::make_unique<FobCentralManager>(
            radio, store, nullptr, std::make_shared<LocalLockId>(keychain), Clock::system());
        counting = radio->makeCentralManager(counter);
        if (!QTest::qWaitFor([this] { return radio->state() == platform::BluetoothRadio::State::poweredOn; })) {
            error = QStringLiteral("the radio did not power on");
            return;
        }
        counting->scanForPeripherals();
        if (!QTest::qWaitFor([this] { return bluez->discovering(); })) {
            error = QStringLiteral("no discovery started");
            return;
        }
        const QMetaObject* meta = radio->metaObject();
        propertiesChanged = meta->method(meta->indexOfMethod(
            QMetaObject::normalizedSignature("onPropertiesChanged(QString,QVariantMap,QStringList,QDBusMessage)")));
        backend->connect(QString(), QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), &recorder,
            SLOT(record(QString, QVariantMap, QStringList, QDBusMessage)));
        if (!propertiesChanged.isValid()) {
            error = QStringLiteral("the radio has no PropertiesChanged slot");
        }
    }

    // Hands the radio one recorded signal, as its bus connection would.
    void replay(const SignalRecorder::Signal& signal)
    {
        propertiesChanged.invoke(radio.get(), Qt::DirectConnection, Q_ARG(QString, signal.interface),
            Q_ARG(QVariantMap, signal.changed), Q_ARG(QStringList, signal.invalidated),
            Q_ARG(QDBusMessage, signal.message));
    }

    // Waits until `more` reports have reached the managers.
    bool await(qint64 more)
    {
        const qint64 target = counter.reports + more;
        QElapsedTimer waited;
        waited.start();
        // Blocks for the next event rather than polling, so the wait adds no sleep to the figures.
        while (counter.reports < target && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return counter.reports >= target;
    }
};

Room& room()
{
    static Room shared;
    return shared;
}

// Each round sends one report of every device in `devices` (alternating the RSSI, so each is a change)
// and waits until all have reached the managers.
template <typename Devices, typename Advertise>
void measureReports(benchmark::State& state, const Devices& devices, Advertise advertise)
{
    Room& r = room();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    int rssi = -60;
    for (auto _ : state) {
        rssi = rssi == -60 ? -61 : -60;
        for (const auto& device : devices) {
            advertise(r, device, rssi);
        }
        if (!r.await(devices.size())) {
            state.SkipWithError("reports went missing");
            return;
        }
    }
    state.counters["us_per_report"] = benchmark::Counter(double(state.iterations() * devices.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void advertiseUnrelated(Room& r, const QString& device, int rssi)
{
    r.bluez->advertise(device, rssi, QByteArray(20, '\x11'), 76);
}

void advertiseFob(Room& r, const std::pair<QString, std::shared_ptr<test::SimulatedFob>>& fob, int rssi)
{
    r.bluez->advertise(fob.first, rssi, fob.second->advertisement().mid(2), 372);
}

void BM_UnrelatedReportsOverTheBus(benchmark::State& state)
{
    measureReports(state, room().unrelated, advertiseUnrelated);
}
BENCHMARK(BM_UnrelatedReportsOverTheBus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AcceptedFobReportsOverTheBus(benchmark::State& state)
{
    measureReports(state, room().fobs, advertiseFob);
}
BENCHMARK(BM_AcceptedFobReportsOverTheBus)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Records one round of signals at each of two RSSI values (so every replayed report is a change),
// then hands them to the radio's slot directly, round after round.
template <typename Devices, typename Advertise>
void measurePreparedReports(benchmark::State& state, const Devices& devices, Advertise advertise)
{
    Room& r = room();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::array<QList<SignalRecorder::Signal>, 2> rounds;
    for (int round = 0; round < 2; ++round) {
        r.recorder.byPath.clear();
        const qint64 recorded = r.recorder.count;
        for (const auto& device : devices) {
            advertise(r, device, -70 - round);
        }
        if (!r.await(devices.size())
            || !QTest::qWaitFor([&] { return r.recorder.count >= recorded + qint64(devices.size()); })) {
            state.SkipWithError("signals went missing while recording");
            return;
        }
        for (const QList<SignalRecorder::Signal>& fromDevice : std::as_const(r.recorder.byPath)) {
            rounds[round].append(fromDevice);
        }
    }
    int round = 0;
    for (auto _ : state) {
        const qint64 before = r.counter.reports;
        for (const SignalRecorder::Signal& signal : std::as_const(rounds[round])) {
            r.replay(signal);
        }
        round = 1 - round;
        if (r.counter.reports - before != qint64(devices.size())) {
            state.SkipWithError("a replayed signal gave no report");
            return;
        }
    }
    state.counters["us_per_report"] = benchmark::Counter(double(state.iterations() * devices.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_UnrelatedReportsPrepared(benchmark::State& state)
{
    measurePreparedReports(state, room().unrelated, advertiseUnrelated);
}
BENCHMARK(BM_UnrelatedReportsPrepared)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AcceptedFobReportsPrepared(benchmark::State& state)
{
    measurePreparedReports(state, room().fobs, advertiseFob);
}
BENCHMARK(BM_AcceptedFobReportsPrepared)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A line per report would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.*.debug=false\ncom.quillmar.*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "BluetoothReportBench.moc"
