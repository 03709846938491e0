// Start-up of the application, every figure from a new process.
// Goals: `Quillmar --quit-after-first-paint`, offscreen with the keychain in memory (no keyring daemon
// in the figure), from spawn to exit in <= 400 ms; resident size with the demo's 10,000-item vault
// loaded (`--quit-after-vault-loaded` prints it) <= 150 MB, and on a later start, with the summaries
// of the first one in the keychain, <= 500 MB for 100,000 items. Both report the resident size then
// and its peak so far. The demo vault's item count is the first argument: `StartupBench 100000
// [--benchmark_...]` (10,000 when none is given).
//
// The figure a user meets is the peak with the list in use: `--quit-after-list-used` searches the
// loaded vault's list in the main window, stars an item and scrolls the list before it prints the
// resident size; its peak on a later start is printed last against its goal, <= 500 MB for 100,000
// items (no goal for other counts). The same run types its search letters into the real window's
// toolbar field, with the sidebar, the list and the detail column it has, and prints the processor
// time of the window's thread from each key until the list painted its answer: a letter typed as
// soon as the list shows the vault's items (it answers from the items whose search texts the idle
// window made so far, and from the rest once it made them), Backspace, and a letter and Backspace once
// the window was idle; goals <= 10 ms for 10,000 items and <= 60 ms for 100,000 (no goal for other
// counts).
//
// `itemEditingInRealWindow` edits items in the real window (`--quit-after-item-edited`): it types a
// known username into the Add sheet's username field a letter at a time (the first seven letters
// match every item of the demo vault) and prints the processor time of the window's thread for each
// letter until the sheet painted it, goals <= 10 ms for 10,000 items and <= 60 ms for 100,000, and
// what the typing added to the resident size (VmRSS before and after it, not the peak, which the
// vault's load left far higher), goal <= 10 MB; then it deletes an item through
// its confirmation and adds one through the Add sheet, each timed from the click: in wall time until
// the list showed the change and until the confirmation or the sheet closed, and in the window
// thread's processor time until the window settled (the detail shown and painted). Each settles within
// 0.1 s: goals <= 100 ms. The whole save is in these figures (the sheet shown disabled, its three
// requests, the detail made); the list's own part of an add or a delete, one row put in or taken out,
// is timed by `PasswordListBench`, goal <= 16 ms. The run is stopped after ten minutes
// (QUILLMAR_BENCH_EDITING_TIMEOUT_S sets another limit) and what it printed by then kept.
//
// The vault figure needs the demo's fake web service (run here, in this process) and its vaulted
// account signed in on this computer, so the whole program runs inside a throwaway keyring session.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "app/Composition/CoreRegistrations.h"
#include "platform/Keychain/KeychainFactory.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/demo/DemoService.h"

namespace {

constexpr int ProcessTimeoutMs = 60000;
int s_demoVaultItems = 10000;

struct Finished {
    int exitCode = -1;
    QByteArray output;
    // Killed at the time-out: `output` is what it printed until then.
    bool timedOut = false;
};

// Runs the application to its end while this thread's event loop keeps serving (the fake web service
// lives on it); nothing when it did not start or crashed, and what it printed when it outlived the
// time-out.
std::optional<Finished> runApplication(const QStringList& arguments, const QProcessEnvironment& environment,
    const QByteArray& input = {}, int timeoutMs = ProcessTimeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(QUILLMAR_APP), arguments);
    if (!input.isEmpty()) {
        process.write(input);
    }
    process.closeWriteChannel();
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return Finished { -1, process.readAllStandardOutput() + process.readAllStandardError(), true };
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return Finished { process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError() };
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUILLMAR_SERVER_TIMEOUT"), QStringLiteral("30"));
    return environment;
}

// The line both `--quit-after-...` options print: "RSS: <kilobytes> kB, peak RSS: <kilobytes> kB"
// (VmRSS and VmHWM of /proc/self/status), in megabytes.
struct ResidentSize {
    double megabytes = 0;
    double peakMegabytes = 0;
};

std::optional<ResidentSize> residentSize(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("RSS:\\s*(\\d+)\\s*kB, peak RSS:\\s*(\\d+)\\s*kB"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return ResidentSize { match.captured(1).toDouble() / 1024.0, match.captured(2).toDouble() / 1024.0 };
}

// The line `--quit-after-list-used` prints before its resident size: the keystrokes' processor times,
// in milliseconds.
struct Keystrokes {
    double firstLetter = 0;
    double firstBackspace = 0;
    double settledLetter = 0;
    double settledBackspace = 0;
};

std::optional<Keystrokes> keystrokes(const QByteArray& output)
{
    static const QRegularExpression line(
        QStringLiteral("Search keystrokes[^:]*:\\s*([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return Keystrokes { match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
        match.captured(4).toDouble() };
}

// The demo's vaulted account signed in on this computer, and the application's environment that
// points it at `service`.
QProcessEnvironment signedInTo(quillmar::test::DemoService& service)
{
    using namespace quillmar;
    const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
    service.storeSignedInUser(platform::makeKeychain(KeychainServices::Application.toString(), accessGroup));
    QProcessEnvironment environment = offscreen();
    environment.insert(QStringLiteral("QUILLMAR_SERVER_BASE_URL"), service.web().baseUrl());
    return environment;
}

void reportResidentSize(benchmark::State& state, const ResidentSize& size)
{
    state.counters["RSS_MB"] = size.megabytes;
    state.counters["peak_RSS_MB"] = size.peakMegabytes;
}

// The processor time of the finished child processes so far (user and system), in milliseconds: on a
// loaded machine the wall figure waits for processors, this one does not.
double childrenCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto milliseconds
        = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

void coldStartToFirstPaint(benchmark::State& state)
{
    double cpu = 0;
    QProcessEnvironment environment = offscreen();
    // Not a server anyone answers at: the first paint needs none.
    environment.insert(QStringLiteral("QUILLMAR_SERVER_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    for (auto _ : state) {
        const double cpuBefore = childrenCpuMilliseconds();
        QElapsedTimer clock;
        clock.start();
        const std::optional<Finished> run = runApplication(
            { QStringLiteral("--quit-after-first-paint"), QStringLiteral("--memory-keychain") }, environment);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const std::optional<ResidentSize> size = run && run->exitCode == 0 ? residentSize(run->output) : std::nullopt;
        if (!size) {
            state.SkipWithError("Quillmar --quit-after-first-paint did not exit cleanly with its resident size");
            return;
        }
        state.SetIterationTime(seconds);
        reportResidentSize(state, *size);
        cpu += childrenCpuMilliseconds() - cpuBefore;
    }
    state.counters["app_CPU_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(coldStartToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A first start against a new demo service, then a later start that finds the first one's summaries in
// the keychain: `RSS_MB` and `peak_RSS_MB` are the first start's, `later_RSS_MB` and
// `later_peak_RSS_MB` the later one's; `later_first_paint_ms` times one more later start from spawn to
// its first paint and exit.
void residentSizeWithDemoVault(benchmark::State& state)
{
    using namespace quillmar;
    test::DemoService service(test::DemoSeed::make(s_demoVaultItems));
    const QProcessEnvironment environment = signedInTo(service);
    for (auto _ : state) {
        std::optional<ResidentSize> sizes[2];
        for (std::optional<ResidentSize>& size : sizes) {
            const std::optional<Finished> run = runApplication(
                { QStringLiteral("--demo"), QStringLiteral("--quit-after-vault-loaded") }, environment);
            size = run && run->exitCode == 0 ? residentSize(run->output) : std::nullopt;
            if (!size) {
                std::fprintf(stderr, "%s\n", run ? run->output.constData() : "(no exit)");
                state.SkipWithError("Quillmar --quit-after-vault-loaded printed no resident size");
                return;
            }
        }
        reportResidentSize(state, *sizes[0]);
        state.counters["later_RSS_MB"] = sizes[1]->megabytes;
        state.counters["later_peak_RSS_MB"] = sizes[1]->peakMegabytes;

        // A later start's window must not wait for the summaries: spawn to first paint and exit.
        QElapsedTimer clock;
        clock.start();
        const std::optional<Finished> painted
            = runApplication({ QStringLiteral("--demo"), QStringLiteral("--quit-after-first-paint") }, environment);
        if (!painted || painted->exitCode != 0) {
            state.SkipWithError("Quillmar --quit-after-first-paint did not exit cleanly on a later start");
            return;
        }
        state.counters["later_first_paint_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(residentSizeWithDemoVault)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peaks of the last run of residentSizeWithListInUse, first start and later start; printed after
// every benchmark ran.
std::optional<ResidentSize> s_listInUse[2];
std::optional<Keystrokes> s_keystrokes[2];

// As residentSizeWithDemoVault, but the figure taken once the main window's list was searched, an
// item starred and the list scrolled (`--quit-after-list-used`).
void residentSizeWithListInUse(benchmark::State& state)
{
    using namespace quillmar;
    const test::DemoSeed seed = test::DemoSeed::make(s_demoVaultItems);
    test::DemoService service(seed);
    const QProcessEnvironment environment = signedInTo(service);
    // The demo account's fixed password, for the window's gate.
    const QByteArray password = seed.vaulted.password.toUtf8() + '\n';
    for (auto _ : state) {
        for (int start = 0; start < 2; ++start) {
            std::optional<ResidentSize>& size = s_listInUse[start];
            const std::optional<Finished> run = runApplication(
                { QStringLiteral("--demo"), QStringLiteral("--quit-after-list-used") }, environment, password);
            size = run && run->exitCode == 0 ? residentSize(run->output) : std::nullopt;
            s_keystrokes[start] = run && run->exitCode == 0 ? keystrokes(run->output) : std::nullopt;
            if (!size) {
                std::fprintf(stderr, "%s\n", run ? run->output.constData() : "(no exit)");
                state.SkipWithError("Quillmar --quit-after-list-used printed no resident size");
                return;
            }
        }
        reportResidentSize(state, *s_listInUse[0]);
        state.counters["later_RSS_MB"] = s_listInUse[1]->megabytes;
        state.counters["later_peak_RSS_MB"] = s_listInUse[1]->peakMegabytes;
    }
}
BENCHMARK(residentSizeWithListInUse)->Unit(benchmark::kMillisecond)->Iterations(1);

void printListInUseHeadline()
{
    if (!s_listInUse[0] || !s_listInUse[1]) {
        return;
    }
    std::printf(
        "\nThe main window with %d items, its list searched, an item starred, the list scrolled:\n", s_demoVaultItems);
    std::printf("  first start: RSS %.0f MB, peak %.0f MB\n", s_listInUse[0]->megabytes, s_listInUse[0]->peakMegabytes);
    std::printf("  later start: RSS %.0f MB, peak %.0f MB", s_listInUse[1]->megabytes, s_listInUse[1]->peakMegabytes);
    if (s_demoVaultItems == 100000) {
        std::printf("  goal peak %.0f MB: %s", 500.0, s_listInUse[1]->peakMegabytes <= 500.0 ? "met" : "MISSED");
    }
    std::printf("\n");
    if (s_keystrokes[1]) {
        const double goal = s_demoVaultItems == 10000 ? 10.0 : s_demoVaultItems == 100000 ? 60.0 : 0.0;
        std::printf("Keystrokes in the window's search field on the later start (processor time of the window's\n"
                    "thread until the list painted):\n");
        const std::pair<const char*, double> rows[] = {
            { "letter as soon as the list shows", s_keystrokes[1]->firstLetter },
            { "Backspace", s_keystrokes[1]->firstBackspace },
            { "letter once idle", s_keystrokes[1]->settledLetter },
            { "Backspace once idle", s_keystrokes[1]->settledBackspace },
        };
        for (const auto& [name, ms] : rows) {
            std::printf("  %-33s %8.2f ms", name, ms);
            if (goal > 0) {
                std::printf("  goal %3.0f ms: %s", goal, ms <= goal ? "met" : "MISSED");
            }
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

// A delete or an add: the window thread's processor time until the window settled, and the wall time
// until the list showed the change and until the confirmation or the sheet closed (ms).
struct ItemChange {
    double cpu = -1;
    double listedWall = -1;
    double closedWall = -1;
};

// What `--quit-after-item-edited` prints: each letter's processor time, the resident size before and
// after the typing (negative when not printed or not read), and the deletion's and the addition's
// figures.
struct ItemEditing {
    std::vector<double> letters;
    double residentBeforeMegabytes = -1;
    double residentAfterMegabytes = -1;
    ItemChange removal;
    ItemChange addition;
};

// Whatever of it was printed; nothing when none was.
std::optional<ItemEditing> itemEditing(const QByteArray& output)
{
    const QString text = QString::fromUtf8(output);
    static const QRegularExpression lettersLine(QStringLiteral("Username letters[^:]*:([0-9. ]*)"));
    static const QRegularExpression residentLine(QStringLiteral("Username RSS: (-?\\d+) kB before, (-?\\d+) kB after"));
    // "Delete (ms …): cpu listed closed", and the same for "Add".
    const auto changeLine = [](const QString& name) {
        return QRegularExpression(name + QStringLiteral(" \\(ms[^:]*:\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)"));
    };
    static const QRegularExpression deleteLine = changeLine(QStringLiteral("Delete"));
    static const QRegularExpression addLine = changeLine(QStringLiteral("Add"));
    const auto change = [](const QRegularExpressionMatch& line) {
        return ItemChange { line.captured(1).toDouble(), line.captured(2).toDouble(), line.captured(3).toDouble() };
    };
    ItemEditing figures;
    bool any = false;
    if (const QRegularExpressionMatch letters = lettersLine.match(text); letters.hasMatch()) {
        for (const QString& figure : letters.captured(1).split(u' ', Qt::SkipEmptyParts)) {
            figures.letters.push_back(figure.toDouble());
        }
        any = true;
    }
    if (const QRegularExpressionMatch resident = residentLine.match(text); resident.hasMatch()) {
        figures.residentBeforeMegabytes = resident.captured(1).toDouble() / 1024.0;
        figures.residentAfterMegabytes = resident.captured(2).toDouble() / 1024.0;
    }
    if (const QRegularExpressionMatch removal = deleteLine.match(text); removal.hasMatch()) {
        figures.removal = change(removal);
        any = true;
    }
    if (const QRegularExpressionMatch addition = addLine.match(text); addition.hasMatch()) {
        figures.addition = change(addition);
        any = true;
    }
    return any ? std::optional<ItemEditing>(figures) : std::nullopt;
}

std::optional<ItemEditing> s_itemEditing;

void itemEditingInRealWindow(benchmark::State& state)
{
    using namespace quillmar;
    const test::DemoSeed seed = test::DemoSeed::make(s_demoVaultItems);
    test::DemoService service(seed);
    const QProcessEnvironment environment = signedInTo(service);
    const QByteArray password = seed.vaulted.password.toUtf8() + '\n';
    // A username strip that makes a widget a suggestion holds the window for minutes a letter in a
    // large vault: the figures printed by then are kept.
    const int timeoutSeconds = qEnvironmentVariableIntValue("QUILLMAR_BENCH_EDITING_TIMEOUT_S");
    const int editingTimeoutMs = (timeoutSeconds > 0 ? timeoutSeconds : 10 * 60) * 1000;
    for (auto _ : state) {
        const std::optional<Finished> run
            = runApplication({ QStringLiteral("--demo"), QStringLiteral("--quit-after-item-edited") }, environment,
                password, editingTimeoutMs);
        // A run held past the time-out still gives what it printed until then.
        s_itemEditing = run && (run->exitCode == 0 || run->timedOut) ? itemEditing(run->output) : std::nullopt;
        if (!s_itemEditing) {
            std::fprintf(stderr, "%s\n", run ? run->output.constData() : "(no exit)");
            state.SkipWithError("Quillmar --quit-after-item-edited printed no figures");
            return;
        }
        const auto& letters = s_itemEditing->letters;
        state.counters["letter_max_CPU_ms"] = letters.empty() ? 0 : *std::max_element(letters.begin(), letters.end());
        if (s_itemEditing->residentBeforeMegabytes >= 0 && s_itemEditing->residentAfterMegabytes >= 0) {
            state.counters["typing_RSS_MB"]
                = s_itemEditing->residentAfterMegabytes - s_itemEditing->residentBeforeMegabytes;
        }
        state.counters["delete_CPU_ms"] = s_itemEditing->removal.cpu;
        state.counters["add_CPU_ms"] = s_itemEditing->addition.cpu;
    }
}
BENCHMARK(itemEditingInRealWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// `taken`: the run gave the figure; one it could not take is not judged, never met.
void printGoal(double value, double goal, bool taken)
{
    if (goal > 0) {
        std::printf("  goal %4.0f: %s", goal, !taken ? "not judged" : value <= goal ? "met" : "MISSED");
    }
    std::printf("\n");
}

// Times are negative when the run did not take them.
void printGoal(double ms, double goal)
{
    printGoal(ms, goal, ms >= 0);
}

void printItemEditingHeadline()
{
    if (!s_itemEditing) {
        return;
    }
    const ItemEditing& figures = *s_itemEditing;
    const double letterGoal = s_demoVaultItems == 10000 ? 10.0 : s_demoVaultItems == 100000 ? 60.0 : 0.0;
    const bool goals = s_demoVaultItems == 10000 || s_demoVaultItems == 100000;
    std::printf("\nThe Add sheet of the main window with %d items, \"ann.lee.1\" typed into its username field\n"
                "(processor time of the window's thread until the sheet painted, ms):\n",
        s_demoVaultItems);
    for (std::size_t i = 0; i < figures.letters.size(); ++i) {
        std::printf(
            "  letter %zu (\"%.*s\")%*s %10.2f ms", i + 1, int(i + 1), "ann.lee.1", int(9 - i), "", figures.letters[i]);
        printGoal(figures.letters[i], letterGoal);
    }
    if (figures.letters.empty()) {
        std::printf("  (no letter answered within the run's time-out)\n");
    } else if (figures.letters.size() < 9) {
        std::printf("  (the run gave up after letter %zu)\n", figures.letters.size());
    }
    if (!figures.letters.empty()) {
        const bool taken = figures.residentBeforeMegabytes >= 0 && figures.residentAfterMegabytes >= 0;
        const double added = figures.residentAfterMegabytes - figures.residentBeforeMegabytes;
        if (taken) {
            std::printf("  RSS %.0f MB before the typing, %.0f MB after: %+.1f MB", figures.residentBeforeMegabytes,
                figures.residentAfterMegabytes, added);
        } else {
            std::printf("  RSS before and after the typing: not read");
        }
        printGoal(added, goals ? 10.0 : 0.0, taken);
    }
    // Each settles within 0.1 s in the real window; the list's own part is timed in the list bench.
    const double settleGoal = goals ? 100.0 : 0.0;
    const auto printChange = [settleGoal](const char* name, const char* dialog, const ItemChange& change) {
        std::printf("%s, from the click:\n", name);
        std::printf("  window thread until the window settled  %10.2f ms", change.cpu);
        printGoal(change.cpu, settleGoal);
        std::printf("  wall time until the list showed it      %10.2f ms", change.listedWall);
        printGoal(change.listedWall, settleGoal);
        std::printf("  wall time until the %-19s %10.2f ms", dialog, change.closedWall);
        printGoal(change.closedWall, settleGoal);
    };
    printChange("Delete Password (confirmed)", "confirmation closed", figures.removal);
    printChange("Add Password (saved)", "sheet closed", figures.addition);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return quillmar::test::runInThrowawayKeyring(argc, argv, [](int count, char** arguments) {
        // The item count, when given, comes first; Google Benchmark reads the rest. Read here, in the
        // run inside the keyring session.
        if (count > 1 && arguments[1][0] != '\0'
            && std::strspn(arguments[1], "0123456789") == std::strlen(arguments[1])) {
            s_demoVaultItems = std::max(1, std::atoi(arguments[1]));
            std::copy(arguments + 2, arguments + count, arguments + 1);
            arguments[--count] = nullptr;
        }
        QCoreApplication app(count, arguments);
        benchmark::Initialize(&count, arguments);
        benchmark::RunSpecifiedBenchmarks();
        printListInUseHeadline();
        printItemEditingHeadline();
        benchmark::Shutdown();
        return 0;
    });
}
