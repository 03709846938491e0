#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include "app/ImportExport/CSVImporter.h"
#include "app/ImportExport/PasswordExporter.h"
#include "app/ImportExport/PasswordImporter.h"
#include "bench/LargestImportFile.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultObject.h"

#ifdef QUILLMAR_BENCH_IMPORT_STALL
#include <QFile>
#include <QFileInfo>
#include <qcoro/qcorotimer.h>

#include "app/ImportExport/ImportPasswordViewModel.h"
#include "core/Account/User.h"
#include "core/Foundation/Clock.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#endif

using namespace quillmar;

namespace {

// Verdicts printed after the benchmarks' table, one line each; any missed goal fails the program.
QStringList& verdicts()
{
    static QStringList lines;
    return lines;
}
bool& anyMissed()
{
    static bool missed = false;
    return missed;
}

const UserId Owner;

// A vault of `count` items, each with one website, as the main thread would hand them over.
QList<ExistingCredential> vault(int count)
{
    QList<ExistingCredential> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        items.append({ QStringLiteral("user%1").arg(i), QStringLiteral("Secret-%1").arg(i),
            { QStringLiteral("https://site%1.example.com").arg(i),
                QStringLiteral("https://site%1.example.com/login").arg(i) },
            false, nullptr });
    }
    return items;
}

// `rows` rows of about 140 bytes; every second one is a login the vault holds.
QByteArray file(int rows)
{
    QByteArray text = "name,url,username,password,note,OTPAuth,timeCreated\n";
    for (int i = 0; i < rows; ++i) {
        const int n = i % 2 == 0 ? i / 2 : rows + i;
        text += "Site " + QByteArray::number(n) + ",https://site" + QByteArray::number(n) + ".example.com/sign-in,user"
            + QByteArray::number(n) + ",Secret-" + QByteArray::number(n)
            + ",\"kept, with a comma\",otpauth://totp/x?secret=JBSWY3DPEHPK3PXP,1700000000\n";
    }
    return text;
}

} // namespace

// Reading a CSV file and sorting its entries against the vault: what the worker thread does.
static void parseMapAndSort(benchmark::State& state)
{
    const QByteArray text = file(int(state.range(0)));
    const QList<ExistingCredential> existing = vault(10000);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        const auto entries = CSVImporter(text, now).importPasswords();
        benchmark::DoNotOptimize(PasswordImporter::passwordInfo(existing, entries));
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(parseMapAndSort)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The CSV export of a 10,000-item vault.
static void exportCsv(benchmark::State& state)
{
    QList<std::shared_ptr<VaultObject>> items;
    for (int i = 0; i < 10000; ++i) {
        auto item = VaultObject::make(Owner, QStringLiteral("user%1").arg(i), QStringLiteral("p,w\"%1").arg(i));
        item->setUsages({ CredWeb(QStringLiteral("https://site%1.example.com").arg(i), QString()) });
        items.append(item);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PasswordExporter::csvDocument(items));
    }
}
BENCHMARK(exportCsv)->Unit(benchmark::kMillisecond);

#ifdef QUILLMAR_BENCH_IMPORT_STALL

namespace {

// The web service as the import meets it: each create or update request is answered after a round
// trip, off the GUI thread's hands, as a reply from the network is.
class RoundTripVault : public ScriptedVaultSessionManager {
public:
    using ScriptedVaultSessionManager::ScriptedVaultSessionManager;

    QCoro::Task<QList<VaultObjectId>> createVaultObjects(Objects sent, bool) override
    {
        auto roundTrip = QCoro::sleepFor(std::chrono::milliseconds(2));
        co_await roundTrip;
        QList<VaultObjectId> ids;
        for (const auto& object : sent) {
            ids.append(object->credId());
        }
        co_return ids;
    }
    QCoro::Task<QList<VaultObjectId>> updateVaultObjects(Objects sent) override
    {
        auto created = createVaultObjects(std::move(sent), false);
        co_return co_await created;
    }
    QCoro::Task<Objects> reloadAllVaultObject() override
    {
        Objects copy = objects;
        co_return copy;
    }
    QCoro::Task<Sealer> sealer() override
    {
        const ContentEncryptionKey key(QByteArray(32, 'k'));
        Sealer sealing = [key](const Objects& items) {
            QList<RawVaultObject> sealed;
            for (const auto& item : items) {
                sealed.append(RawVaultObject::make(*item, key));
            }
            return sealed;
        };
        co_return sealing;
    }
    QCoro::Task<QList<VaultObjectId>> createSealedVaultObjects(QList<RawVaultObject> sealed) override
    {
        auto roundTrip = QCoro::sleepFor(std::chrono::milliseconds(2));
        co_await roundTrip;
        QList<VaultObjectId> ids;
        for (const RawVaultObject& item : sealed) {
            ids.append(item.credId());
        }
        co_return ids;
    }
};

} // namespace

// A whole import of 10,000 rows (half of them logins the 10,000-item vault holds) as the import
// screen runs it; the figure that counts is the longest time the GUI thread went without turning
// its event loop, the stall a user sees as a frozen window. Iteration time is the whole import.
static void importGuiStall(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("passwords.csv"));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file(10000));
    }
    std::shared_ptr<RoundTripVault> manager;
    UserEnvironment environment;
    environment.makeSessionManager = [&manager](User& user) {
        manager = std::make_shared<RoundTripVault>(user.shared_from_this());
        for (int i = 0; i < 10000; ++i) {
            auto item = VaultObject::make(Owner, QStringLiteral("user%1").arg(i), QStringLiteral("Secret-%1").arg(i));
            const QString site = QStringLiteral("https://site%1.example.com").arg(i);
            item->setUsages({ CredWeb(site, QString(site + QStringLiteral("/login"))) });
            manager->objects.append(item);
        }
        return manager;
    };
    const auto user = std::make_shared<User>(
        QStringLiteral("ann@example.com"), QStringLiteral("Ann"), Owner, QList<std::shared_ptr<Key>> {}, environment);
    user->sessionManager();

    double longestStall = 0;
    for (auto _ : state) {
        auto model = std::make_shared<ImportPasswordViewModel>(
            user, ImportPasswordViewModel::Services { nullptr, &Clock::system() });
        QElapsedTimer whole;
        QElapsedTimer sinceTurn;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTurn.nsecsElapsed());
            sinceTurn.restart();
        });
        whole.start();
        sinceTurn.start();
        ticker.start();
        model->startImport(path, ImportPasswordViewModel::PasswordFileType::csv);
        while (std::holds_alternative<ImportPasswordViewModel::Importing>(model->state())) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ticker.stop();
        if (!std::holds_alternative<ImportPasswordViewModel::Imported>(model->state())) {
            state.SkipWithError("the import failed");
            return;
        }
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        longestStall = std::max(longestStall, double(longest) / 1e6);
    }
    state.counters["longestStallMs"] = longestStall;
}
BENCHMARK(importGuiStall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

namespace {

// A size field of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; 0 where it cannot be read.
double statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const auto length = qsizetype(std::strlen(field));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(length).trimmed().split(' ').first().toDouble() * 1024;
        }
    }
    return 0;
}

// Starts the peak over from the present size.
void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

} // namespace

// The whole import of the largest file of each shape the import accepts, as the import screen runs it,
// into a vault that keeps nothing (the vault's own items are not the import's cost). The figure is
// the process's peak resident size during the import above its size before it, which is what it holds
// again once the import is over (the vault kept nothing), against the goal of 300 MB.
static void importPeakMemory(benchmark::State& state)
{
    const auto shape = LargestFile(state.range(0));
    const bool json = shape == LargestFile::ownJson;
    QTemporaryDir dir;
    const QString path = dir.filePath(json ? QStringLiteral("passwords.json") : QStringLiteral("passwords.csv"));
    writeLargest(path, shape);
    std::shared_ptr<RoundTripVault> manager;
    UserEnvironment environment;
    environment.makeSessionManager = [&manager](User& user) {
        manager = std::make_shared<RoundTripVault>(user.shared_from_this());
        return manager;
    };
    const auto user = std::make_shared<User>(
        QStringLiteral("ann@example.com"), QStringLiteral("Ann"), Owner, QList<std::shared_ptr<Key>> {}, environment);
    user->sessionManager();

    double peak = 0;
    double above = 0;
    qsizetype created = 0;
    for (auto _ : state) {
        const double before = statusBytes("VmRSS:");
        resetPeakResident();
        {
            auto model = std::make_shared<ImportPasswordViewModel>(
                user, ImportPasswordViewModel::Services { nullptr, &Clock::system() });
            model->startImport(path,
                json ? ImportPasswordViewModel::PasswordFileType::quillmarJSON
                     : ImportPasswordViewModel::PasswordFileType::csv);
            while (std::holds_alternative<ImportPasswordViewModel::Importing>(model->state())) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            if (!std::holds_alternative<ImportPasswordViewModel::Imported>(model->state())) {
                state.SkipWithError("the import failed");
                return;
            }
            created = model->sent();
            const double peakNow = statusBytes("VmHWM:");
            peak = std::max(peak, peakNow);
            above = std::max(above, peakNow - before);
        }
    }
    constexpr double GoalMB = 300;
    const bool met = above / 1e6 <= GoalMB;
    anyMissed() = anyMissed() || !met;
    verdicts().append(QStringLiteral("importPeakMemory/shape:%1: peak %2 MB, %3 MB above the size before the "
                                     "import   goal <= %4 MB: %5")
                          .arg(state.range(0))
                          .arg(peak / 1e6, 0, 'f', 0)
                          .arg(above / 1e6, 0, 'f', 0)
                          .arg(GoalMB)
                          .arg(met ? u"met"_qs : u"MISSED"_qs));
    state.counters["fileMB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["sent"] = double(created);
    state.counters["peakMB"] = peak / 1e6;
    state.counters["aboveMB"] = above / 1e6;
    state.counters["goalMB"] = GoalMB;
}
BENCHMARK(importPeakMemory)
    ->ArgName("shape")
    ->Arg(int(LargestFile::longCells))
    ->Arg(int(LargestFile::manyCells))
    ->Arg(int(LargestFile::largestCells))
    ->Arg(int(LargestFile::ownJson))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#endif

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const QString& line : verdicts()) {
        std::printf("%s\n", qPrintable(line));
    }
    return anyMissed() ? 1 : 0;
}
