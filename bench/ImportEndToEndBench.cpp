// The largest password file the import accepts (`PasswordImporter::MaxFileBytes` bytes of CSV,
// `MaxEntries` rows, each with a website, a one-time-password set-up and a long note), imported end to
// end by the application itself (`Quillmar --demo --quit-after-import FILE`, a fresh process,
// offscreen) into the demo's vaulted account, against the demo's fake web service, which runs in this
// process. The application picks the file in the main window's import sheet as a user does, and
// reports once the vault was reloaded with the new items. Figures, each against its goal:
// - time from "Import..." to the reloaded vault: <= 2 minutes;
// - the longest stall of the window's thread (which the browser bridges share), from "Import..." until
//   the main window's list has drawn the reloaded vault: <= 250 ms;
// - the peak resident size during the import above the size of the program with the resulting vault
//   loaded once it has settled (a new start once the import is done, left running until its resident
//   size stays put): <= 300 MB. The size at the moment the vault is loaded (`--quit-after-vault-loaded`)
//   is a passing high, a hundred megabytes and more above what the program then holds for as long as
//   it runs, and is printed beside it only.
// The demo vault's item count is the first argument (the demo's own 12 when none is given); a row
// count as the second makes a file of that many rows, as much smaller, for a profile of a shorter run
// (the goals are the largest file's).
//
//   ImportEndToEndBench [ITEMS [ROWS]]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "app/Composition/CoreRegistrations.h"
#include "bench/BenchApplicationRun.h"
#include "bench/LargestImportFile.h"
#include "platform/Keychain/KeychainFactory.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/demo/DemoService.h"

using namespace quillmar;

namespace {

constexpr double GoalSeconds = 120;
constexpr double GoalStallMs = 250;
constexpr double GoalAboveVaultMB = 300;
// Well past the goal, so that a slow run still reports its figures.
constexpr int ProcessTimeoutMs = 15 * 60 * 1000;

struct Figures {
    qint64 sent = 0;
    qint64 toSend = 0;
    qint64 vaultItems = 0;
    double summaryMs = 0;
    double reloadedMs = 0;
    double stallMs = 0;
    double residentBeforeMB = 0;
    double peakMB = 0;
};

std::optional<Figures> figures(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral(
        "Import: (-?\\d+) sent of (-?\\d+), (-?\\d+) items in the vault, summary after (-?\\d+) ms, reloaded after "
        "(-?\\d+) ms, longest stall (-?[0-9.]+) ms, RSS before (-?\\d+) kB, peak RSS during (-?\\d+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return Figures { match.captured(1).toLongLong(), match.captured(2).toLongLong(), match.captured(3).toLongLong(),
        match.captured(4).toDouble(), match.captured(5).toDouble(), match.captured(6).toDouble(),
        match.captured(7).toDouble() / 1024.0, match.captured(8).toDouble() / 1024.0 };
}

std::optional<QByteArray> runApplication(
    const QStringList& arguments, const QProcessEnvironment& environment, const QString& password)
{
    return benchRunApplication(QStringLiteral(QUILLMAR_APP), arguments, environment, password, ProcessTimeoutMs);
}

// The resident size `--quit-after-vault-loaded` prints ("RSS: <kB> kB, ..."), in megabytes.
std::optional<double> residentMB(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("RSS:\\s*(\\d+)\\s*kB"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    return match.hasMatch() ? std::optional<double>(match.captured(1).toDouble() / 1024.0) : std::nullopt;
}

// A field of /proc/PID/status, in megabytes; nothing when it cannot be read.
std::optional<double> statusMB(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return std::nullopt;
}

// The resident size of a new start of the program with its vault loaded, once it has
// settled: the program runs as a user starts it (no measuring flag), and from its log line of the
// decoded vault on, its size is read every half second until it has moved by less than 1% over five
// seconds (at most two minutes); then the program is ended.
std::optional<double> settledResidentMB(const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    static const QRegularExpression loadedLine(QStringLiteral("Decoded \\d+ vault objects"));
    bool loaded = false;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&] {
        const QByteArray text = process.readAllStandardError();
        std::fputs(text.constData(), stderr);
        pending = QByteArray(pending + text).right(4096);
        loaded = loaded || loadedLine.match(QString::fromUtf8(pending)).hasMatch();
    });
    process.start(QStringLiteral(QUILLMAR_APP), { QStringLiteral("--demo") });
    process.closeWriteChannel();
    if (!process.waitForStarted()) {
        return std::nullopt;
    }
    QElapsedTimer clock;
    clock.start();
    const auto serveFor = [](int ms) {
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        wait.exec();
    };
    while (!loaded && process.state() == QProcess::Running && clock.elapsed() < ProcessTimeoutMs) {
        serveFor(100);
    }
    std::optional<double> settled;
    QList<double> samples;
    clock.restart();
    while (loaded && process.state() == QProcess::Running && clock.elapsed() < 120'000) {
        serveFor(500);
        const std::optional<double> now = statusMB(process.processId(), "VmRSS:");
        if (!now) {
            break;
        }
        samples.append(*now);
        if (samples.size() > 10) {
            samples.removeFirst();
            const auto [low, high] = std::minmax_element(samples.cbegin(), samples.cend());
            if (*high - *low < *high / 100) {
                settled = samples.last();
                break;
            }
        }
    }
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished();
    }
    return settled;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// A figure below zero is one the application could not take.
const char* verdict(double figure, double goal)
{
    return figure < 0 ? "not judged" : verdict(figure <= goal);
}

int run(int items, qsizetype rows)
{
    const test::DemoSeed seed = test::DemoSeed::make(items);
    test::DemoService service(seed);
    const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
    service.storeSignedInUser(platform::makeKeychain(KeychainServices::Application.toString(), accessGroup));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("passwords.csv"));
    writeLargest(path, LargestFile::longCells, rows);
    const qsizetype before = service.vault().itemIds(seed.vaulted.userId).size();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUILLMAR_SERVER_BASE_URL"), service.web().baseUrl());
    environment.insert(QStringLiteral("QUILLMAR_SERVER_TIMEOUT"), QStringLiteral("30"));
    const std::optional<QByteArray> output = runApplication(
        { QStringLiteral("--demo"), QStringLiteral("--quit-after-import"), path }, environment, seed.vaulted.password);
    const std::optional<Figures> result = output ? figures(*output) : std::nullopt;
    if (!result) {
        std::fprintf(stderr, "%s\nThe import did not finish\n", output ? output->constData() : "");
        return 1;
    }
    // The same vault, now with the imported items, as a new start of the program loads it.
    const std::optional<QByteArray> loaded
        = runApplication({ QStringLiteral("--demo"), QStringLiteral("--quit-after-vault-loaded") }, environment, {});
    const std::optional<double> loadedMB = loaded ? residentMB(*loaded) : std::nullopt;
    if (!loadedMB) {
        std::fprintf(stderr, "%s\nThe vault did not load after the import\n", loaded ? loaded->constData() : "");
        return 1;
    }
    const qsizetype stored = service.vault().itemIds(seed.vaulted.userId).size() - before;
    const std::optional<double> settledMB = settledResidentMB(environment);
    if (!settledMB) {
        std::fprintf(stderr, "The vault did not load and settle in a new start after the import\n");
        return 1;
    }

    std::printf("Import of %.1f MiB, %lld rows, into the demo vault of %d items, through the application:\n",
        double(QFileInfo(path).size()) / (1024 * 1024), static_cast<long long>(rows), items);
    std::printf("  items sent %lld of %lld; stored by the service %lld; in the reloaded vault %lld\n",
        static_cast<long long>(result->sent), static_cast<long long>(result->toSend), static_cast<long long>(stored),
        static_cast<long long>(result->vaultItems));
    const double seconds = result->reloadedMs / 1000;
    std::printf("  time to the summary %.1f s; to the reloaded vault %.1f s   goal <= %.0f s: %s\n",
        result->summaryMs / 1000, seconds, GoalSeconds, verdict(seconds, GoalSeconds));
    std::printf("  longest stall of the window's thread until the reloaded list was drawn %.0f ms   goal <= %.0f ms: "
                "%s\n",
        result->stallMs, GoalStallMs, verdict(result->stallMs, GoalStallMs));
    // The vault the import leaves, as a user's machine holds it once settled, is what the peak is held
    // against: its items are the vault's, not the import's cost.
    const double above = result->peakMB - *settledMB;
    const bool met = above <= GoalAboveVaultMB;
    std::printf("  RSS before the import %.0f MB; peak during the import %.0f MB; RSS of a new start with the\n"
                "  resulting vault loaded %.0f MB at once, %.0f MB settled: peak %.0f MB above the settled\n"
                "  size   goal <= %.0f MB: %s\n",
        result->residentBeforeMB, result->peakMB, *loadedMB, *settledMB, above, GoalAboveVaultMB, verdict(met));
    std::fflush(stdout);
    const bool complete = result->sent == rows && stored == rows;
    return complete && met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return test::runInThrowawayKeyring(argc, argv, [](int count, char** arguments) {
        const auto number = [&](int at, long long otherwise) {
            return count > at && std::strspn(arguments[at], "0123456789") == std::strlen(arguments[at])
                ? std::atoll(arguments[at])
                : otherwise;
        };
        const int items = int(number(1, test::DemoSeed::DefaultOwnedItems));
        const qsizetype rows
            = std::clamp<qsizetype>(number(2, PasswordImporter::MaxEntries), 1, PasswordImporter::MaxEntries);
        QCoreApplication application(count, arguments);
        return run(items, rows);
    });
}
