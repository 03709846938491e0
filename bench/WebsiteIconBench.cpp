// Website icons: hits from memory, icons read back from their files after a restart, keychain writes
// for many new hosts, and the memory that many loaded hosts cost. Targets: 10,000 hits over 64 hosts
// within 20 ms; 500 icons from files within 150 ms; 500 new hosts in at most 5 keychain writes;
// 2,500 hosts within 48 MiB more resident memory.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "core/PasswordScreens/FaviconLoader.h"
#include "platform/FaviconService/memory/MemoryFaviconService.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

namespace {

QByteArray iconPng(int seed)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(seed % 360, 200, 200));
    // A few distinct pixels, so the PNG is not a trivially flat one.
    for (int i = 0; i < 128; ++i) {
        image.setPixelColor(i, (i * seed) % 128, Qt::black);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString hostName(int i)
{
    return QStringLiteral("site%1.example.com").arg(i);
}

struct Fixture {
    explicit Fixture(int hosts)
    {
        for (int i = 0; i < hosts; ++i) {
            service->setReply(hostName(i), iconPng(i));
        }
    }
    std::unique_ptr<FaviconLoader> makeLoader()
    {
        return std::make_unique<FaviconLoader>(service, keychain, dir.path() + QStringLiteral("/icons"));
    }

    std::shared_ptr<platform::MemoryFaviconService> service = std::make_shared<platform::MemoryFaviconService>();
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    QTemporaryDir dir;
};

// Answers from the memory service complete without suspending, so waiting runs no event loop.
std::optional<QImage> load(FaviconLoader& loader, const QString& host)
{
    auto task = loader.image(host);
    return QCoro::waitFor(task);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

void hitsFromMemory(benchmark::State& state)
{
    Fixture fixture(64);
    auto loader = fixture.makeLoader();
    for (int i = 0; i < 64; ++i) {
        load(*loader, hostName(i));
    }
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            benchmark::DoNotOptimize(load(*loader, hostName(i % 64)));
        }
    }
}
BENCHMARK(hitsFromMemory)->Unit(benchmark::kMillisecond);

void iconsFromFilesAfterRestart(benchmark::State& state)
{
    Fixture fixture(500);
    {
        auto first = fixture.makeLoader();
        for (int i = 0; i < 500; ++i) {
            load(*first, hostName(i));
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto restarted = fixture.makeLoader();
        state.ResumeTiming();
        for (int i = 0; i < 500; ++i) {
            benchmark::DoNotOptimize(load(*restarted, hostName(i)));
        }
    }
    state.counters["serviceCalls"] = fixture.service->totalCalls() - 500;
}
BENCHMARK(iconsFromFilesAfterRestart)->Unit(benchmark::kMillisecond)->Iterations(5);

void newHostsKeychainWrites(benchmark::State& state)
{
    for (auto _ : state) {
        Fixture fixture(500);
        auto loader = fixture.makeLoader();
        for (int i = 0; i < 500; ++i) {
            load(*loader, hostName(i));
        }
        loader.reset();
        state.counters["keychainWrites"] = fixture.keychain->callCount(platform::MemoryKeychain::Call::Set);
        state.counters["keychainReads"] = fixture.keychain->callCount(platform::MemoryKeychain::Call::Data);
    }
}
BENCHMARK(newHostsKeychainWrites)->Unit(benchmark::kMillisecond)->Iterations(1);

void residentMemoryOfManyHosts(benchmark::State& state)
{
    for (auto _ : state) {
        Fixture fixture(2500);
        auto loader = fixture.makeLoader();
        const qint64 before = residentBytes();
        for (int i = 0; i < 2500; ++i) {
            load(*loader, hostName(i));
        }
        state.counters["residentMiB"] = double(residentBytes() - before) / (1024 * 1024);
    }
}
BENCHMARK(residentMemoryOfManyHosts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
