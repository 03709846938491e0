// Website icons: hits from memory, icons read back from their files after a restart, keychain writes
// for many new hosts, and the memory that many loaded hosts cost. Targets: 10,000 hits over 64 hosts
// within 20 ms; 500 icons from files within 150 ms; 500 new hosts in at most 5 keychain writes;
// 2,500 hosts within 48 MiB more resident memory; 20 list rows painted with their icons within 2 ms.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "core/PasswordScreens/FaviconLoader.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListRows.h"
#include "core/PasswordScreens/ui/PasswordListDelegate.h"
#include "core/PasswordScreens/ui/PasswordListIcons.h"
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

// 10,000 icons asked for as the list asks, each awaited in a coroutine: the addresses are the rows'
// own strings, made once, and the wait is the caller's co_await (a nested event loop per icon, as
// QCoro::waitFor makes, costs more than the hit itself).
QCoro::Task<> askTenThousand(FaviconLoader& loader, const QStringList& hosts)
{
    for (int i = 0; i < 10000; ++i) {
        auto asking = loader.image(hosts[i % hosts.size()]);
        std::optional<QImage> image = co_await asking;
        benchmark::DoNotOptimize(image);
    }
}

void hitsFromMemory(benchmark::State& state)
{
    Fixture fixture(64);
    auto loader = fixture.makeLoader();
    QStringList hosts;
    for (int i = 0; i < 64; ++i) {
        hosts.append(hostName(i));
        load(*loader, hosts.last());
    }
    for (auto _ : state) {
        auto asking = askTenThousand(*loader, hosts);
        QCoro::waitFor(asking);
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

// A screenful of item rows (20) drawn by the list's delegate once their icons are in the list's cache:
// what each scroll step or hover repaint costs.
void twentyRowsPaintedWithIcons(benchmark::State& state)
{
    Fixture fixture(20);
    std::shared_ptr<FaviconLoader> loader = fixture.makeLoader();
    QStandardItemModel rows;
    for (int i = 0; i < 20; ++i) {
        auto* row = new QStandardItem(QStringLiteral("Site %1").arg(i));
        row->setData(int(PasswordListRows::Kind::item), PasswordListAdapter::KindRole);
        row->setData(QStringLiteral("user%1@example.com").arg(i), PasswordListAdapter::UsernameRole);
        row->setData(QStringLiteral("https://%1/login").arg(hostName(i)), PasswordListAdapter::WebsiteRole);
        row->setData(48, PasswordListAdapter::SeparatorOffsetRole);
        rows.appendRow(row);
    }
    QListView view;
    auto* delegate = new PasswordListDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&rows);
    view.resize(320, 20 * PasswordListDelegate::ItemHeight);
    delegate->setIcons(new PasswordListIcons({ loader, nullptr }, &view));
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paintRows = [&] {
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        for (int i = 0; i < rows.rowCount(); ++i) {
            option.rect = view.visualRect(rows.index(i, 0));
            delegate->paint(&painter, option, rows.index(i, 0));
        }
    };
    // The first paint asks for the icons; the memory service answers at once.
    paintRows();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        paintRows();
    }
    state.counters["serviceCalls"] = fixture.service->totalCalls();
}
BENCHMARK(twentyRowsPaintedWithIcons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
