// Round trips on the encrypted bridge through the real server: loopback sockets, the head and origin
// checks, the /proc peer check and the connection handler with a 1 KiB stub answer. The browser is a
// program of its own (BridgeRoundTripBenchClient, the one program on this bench's allow-list), so the
// peer check walks the process table as it does for a browser. Prints each phase's figures next to
// its goal:
//   one connection, seal -> send -> reply -> open              p99 <= 1 ms
//   50 connections at 50 requests/s each (open loop)           p99 <= 2 ms
//   open to first reply with 300 more processes of our user    <= 50 ms
// Then the real bridge: the P-256 key exchange that answers extensions and the command table with its
// list and get handlers, over a signed-in, unlocked account whose vault (opened from the tests' fake
// web service with real crypto) holds 10,000 items of about 1 KiB, 4 items per site:
//   get-vault-object, one connection                          p99 <= 2 ms
//   list-vault-objects for one page's "domains"                p99 <= 5 ms
//   create-passkey ES256, a new item each                      p99 <= 20 ms
//   create-passkey RS256: the longest main-thread stall        <= 10 ms
//   login-with-passkey                                         p99 <= 2 ms
// The older extensions' plain bridge over the same account (typing into a window: TypingBench):
//   lock-auth-request against the fake web service             p99 <= 2 ms
//   (its nonce sent to the fake alone, in process: the web service's part of it)
//   get-vault-object, "credWeb" for one page                   p99 <= 5 ms
//   save-vault-object-p1 with "matchUsernames" for one page    p99 <= 5 ms
//
//   BridgeRoundTripBench [--quick] [--only PHASE,...] [--repeat N]
//     --quick   fewer requests and a shorter load phase
//     --only    these phases alone: single, load, accept, get, list, create-passkey, rs256-stall,
//               login-passkey, legacy-lock-auth, send-nonce, legacy-credweb, legacy-p1
//     --repeat  each chosen phase N times in turn (figures of one run side by side)
// Under callgrind started with --instr-atstart=no, only the phases themselves are instrumented: the
// server's side of each round trip, without the vault's set-up (the client is a process of its own).
//
// A line says "not judged" instead of holding its figure against the goal when the bench itself was
// held up by the machine: the load phase's sender went out later than the goal, or the stall watch
// already read a gap over the goal while nothing ran.

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include "app/BridgeProtocol/AppAuthExchange.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/KeystrokeProbes.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUILLMAR_BENCH_CALLGRIND 1
#endif

#ifdef QUILLMAR_BENCH_REAL_BRIDGE
#include <QJsonArray>
#include <QJsonDocument>

#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Vault/VaultObjectMatching.h"
#include "core/Foundation/AppSettings.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SignedInVault.h"
#endif

using namespace quillmar;

namespace {

const QString BenchOrigin = QStringLiteral("chrome-extension://benchbenchbenchbenchbenchbenchbe");
const EncryptionKey2 BenchKey(AESKey(QByteArray(32, '\x42')));

// The bench's allow-list: the client program, by device and inode.
class BenchVerifier final : public PortVerifierProtocol {
public:
    explicit BenchVerifier(const QString& client)
    {
        struct stat info { };
        if (::stat(QFile::encodeName(client).constData(), &info) == 0) {
            m_device = info.st_dev;
            m_inode = info.st_ino;
        }
    }
    bool isValid(const QString& origin) override { return origin == BenchOrigin; }
    std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) override
    {
        if (running.inode != m_inode || running.device != m_device) {
            return std::nullopt;
        }
        return QStringLiteral("benchclient");
    }

private:
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

class BenchExchange final : public AppAuthExchange {
public:
    bool recognises(const QByteArray& frame) const override { return frame.contains("\"app-auth-request\""); }
    QCoro::Task<Result> exchange(QByteArray, QString) override
    {
        co_return Result { QStringLiteral("{\"command\":\"app-auth-request\",\"status\":0}"), BenchKey };
    }
};

class BenchRouter final : public BrowserCommandRouter {
public:
    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand, const QString&) override
    {
        class Stub final : public WebSocketRequestHandler {
        public:
            QCoro::Task<std::optional<QByteArray>> handle(QByteArray) override
            {
                co_return QByteArray("{\"stub\":\"") + QByteArray(1024 - 11, 'x') + "\"}";
            }
        };
        return std::make_unique<Stub>();
    }
};

quint16 benchFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The CPU time all threads of this process have used so far, in microseconds: in the program and in
// the kernel on its behalf (the sockets).
struct CpuTime {
    qint64 user = 0;
    qint64 system = 0;

    static CpuTime now()
    {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto micro = [](const timeval& t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
        return { micro(usage.ru_utime), micro(usage.ru_stime) };
    }
};

// A phase's line as the client prints it: its latencies' count, p50, p99 and largest, in microseconds.
QByteArray latencyLine(const char* phase, std::vector<qint64> latencies, int failures)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies.empty() ? -1 : latencies[std::min(latencies.size() - 1, size_t(share * latencies.size()))];
    };
    return QStringLiteral("%1 count=%2 failures=%3 p50_us=%4 p99_us=%5 max_us=%6")
        .arg(QLatin1String(phase))
        .arg(latencies.size())
        .arg(failures)
        .arg(at(0.50))
        .arg(at(0.99))
        .arg(latencies.empty() ? -1 : latencies.back())
        .toUtf8();
}

// Runs the client while this process's event loop serves it; its output line, with the CPU time the
// server's threads spent meanwhile (set-up and warm-up requests included) as user+system, or nothing. Unlike the
// latencies, that time hardly depends on what else the machine runs.
QByteArray runClient(const QString& client, const QStringList& arguments)
{
    const CpuTime cpuBefore = CpuTime::now();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(client, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray line = process.readAllStandardOutput().trimmed();
    const CpuTime cpuAfter = CpuTime::now();
    return line.isEmpty() ? line
                          : line + " server_cpu_ms=" + QByteArray::number((cpuAfter.user - cpuBefore.user) / 1000) + "+"
            + QByteArray::number((cpuAfter.system - cpuBefore.system) / 1000) + "sys";
}

// `notJudged` says why the figures cannot be held against their goal (the bench itself was held up),
// when they cannot.
void report(const QByteArray& line, const char* goal, const QByteArray& notJudged = {})
{
    std::printf("%-90s goal: %s%s%s\n", line.isEmpty() ? "(no figures: the client failed)" : line.constData(), goal,
        notJudged.isEmpty() ? "" : ": not judged, ", notJudged.constData());
    std::fflush(stdout);
}

// The value of the " name=value" field `name` on a figures' line, or -1.
qint64 lineField(const QByteArray& line, const QByteArray& name)
{
    const QByteArray prefix = name + '=';
    for (const QByteArray& field : line.split(' ')) {
        if (field.startsWith(prefix)) {
            return field.mid(name.size() + 1).toLongLong();
        }
    }
    return -1;
}

std::unique_ptr<WebSocketServer> benchServer(quint16 port, const QString& client,
    std::shared_ptr<AppAuthExchange> exchange, std::shared_ptr<BrowserCommandRouter> router)
{
    auto server = std::make_unique<WebSocketServer>(
        port, std::make_unique<platform::QtLocalWebSocketServer>(), std::make_shared<BenchVerifier>(client),
        std::make_shared<PeerVerification>(std::make_shared<platform::ProcPeerProcessResolver>()),
        [exchange, router](const QString& browser, quint16 peerPort, const platform::ExecutableIdentity&) {
            return std::make_shared<WebSocketHandler>(browser, peerPort, exchange, router);
        },
        Clock::system());
    server->start();
    if (!server->isListening()) {
        std::fprintf(stderr, "cannot listen on %u\n", port);
        return nullptr;
    }
    return server;
}

// The longest gap between the ticks of a 1 ms timer on this (the main) thread while it lives: how
// long the event loop was kept from everything else.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1000);
            m_clock.start();
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMicroseconds() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

#ifdef QUILLMAR_BENCH_REAL_BRIDGE

constexpr int RealVaultItems = 10000;
constexpr int RealItemsPerSite = 4;
constexpr int RealSites = RealVaultItems / RealItemsPerSite;
constexpr qsizetype RealPayloadBytes = 1024;

// Item `n` of the bench vault: a login at site `n % RealSites` (on one of two hosts of that site, each
// item with a page address of its own, as saved logins have), a creation date and a note that brings
// its JSON to about 1 KiB.
QJsonObject realItem(int n)
{
    const int site = n % RealSites;
    const QString host = (n / RealSites) % 2 == 0 ? QStringLiteral("www.site%1.com").arg(site)
                                                  : QStringLiteral("login.site%1.com").arg(site);
    const QJsonArray usages { QJsonObject { { QStringLiteral("type"), QStringLiteral("credWeb") },
        { QStringLiteral("url"), QStringLiteral("https://%1/").arg(host) },
        { QStringLiteral("navigateUrl"), QStringLiteral("https://%1/account/signin?item=%2").arg(host).arg(n) } } };
    const auto withNote = [&](const QString& note) {
        const QJsonArray meta { QJsonObject { { QStringLiteral("type"), QStringLiteral("createdAt") },
                                    { QStringLiteral("data"),
                                        QJsonObject { { QStringLiteral("createdAt"), qint64(1'700'000'000'000) } } } },
            QJsonObject { { QStringLiteral("type"), QStringLiteral("note") },
                { QStringLiteral("data"), QJsonObject { { QStringLiteral("note"), note } } } } };
        return QJsonObject { { QStringLiteral("type"), QStringLiteral("credBase") },
            { QStringLiteral("username"), QStringLiteral("user%1@mail.example.org").arg(n) },
            { QStringLiteral("password"), QStringLiteral("Bench-Password-%1-xY7!").arg(n) },
            { QStringLiteral("usages"), usages }, { QStringLiteral("meta"), meta },
            { QStringLiteral("users"), QJsonArray() } };
    };
    const qsizetype bare = QJsonDocument(withNote(QString())).toJson(QJsonDocument::Compact).size();
    return withNote(QString(std::max<qsizetype>(0, RealPayloadBytes - bare), u'n'));
}

// A signed-in account whose vault of `RealVaultItems` items is opened and unlocked, and the real bridge
// over it: the key exchange (its nonce goes to the fake web service) and the command table.
struct RealBridge {
    test::SignedInVault vault;
    std::shared_ptr<User> user;
    std::shared_ptr<UserStore> store;
    QString credId;
    std::unique_ptr<WebSocketServer> server;

    bool start(quint16 port, const QString& client)
    {
        const UserId userId(*LowercaseUUID::fromString(QStringLiteral("6b0c8f1e-2a3d-4c6e-9f10-00000000be0c")));
        vault.service().on("POST", QStringLiteral("/api/send-nonce"), test::FakeWebService::Response::envelope(0));
        user = vault.signIn(userId, QStringLiteral("bench@example.com"), QStringLiteral("Bench"));
        for (int n = 0; n < RealVaultItems; ++n) {
            const VaultObjectId added = vault.vault().addItem(userId, realItem(n));
            if (n == RealVaultItems / 2) {
                credId = added.uuidString();
            }
        }
        try {
            const auto loaded = test::await(vault.managerOf(*user)->reloadAllVaultObject(), 600000);
            if (loaded.size() != RealVaultItems) {
                std::fprintf(stderr, "the vault opened with %lld items\n", static_cast<long long>(loaded.size()));
                return false;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the vault did not open: %s\n", error.what());
            return false;
        }
        user->passwordConfirmed();

        auto keychain = std::make_shared<platform::MemoryKeychain>();
        store = std::make_shared<UserStore>(keychain, UserEnvironment {});
        store->addUser(user);
        store->setActiveUser(userId);
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("bench"));
        auto router = std::make_shared<BridgeCommandRouter>(BridgeCommandRouter::Services { store,
            std::make_shared<AppSettings>(defaults, defaults), std::make_shared<VaultObjectCache>(keychain),
            vault.service().makeClient(), AuthenticateForBrowserExtension::Services {}, [] {} });
        auto exchange = std::make_shared<AppAuthRequestHandler>(store,
            std::make_shared<NonceSender>(vault.service().makeClient()), std::make_shared<LocalLockId>(keychain));
        server = benchServer(port, client, exchange, router);
        if (!server) {
            return false;
        }

        // The plain bridge over the same account. Its fob is never in range here, which would withhold
        // every credential: the account stands as one signed in without keys, lock-auth naming its
        // serial number.
        user->setKeys({});
        user->setSerialNumber(SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:01")));
        LegacyCommandRouter::Services services;
        services.userStore = store;
        services.settings = std::make_shared<AppSettings>(defaults, defaults);
        services.vaultObjectCache = std::make_shared<VaultObjectCache>(keychain);
        services.nonceSender = std::make_shared<NonceSender>(vault.service().makeClient());
        services.localLockId = std::make_shared<LocalLockId>(keychain);
        auto legacyRouter = std::make_shared<LegacyCommandRouter>(services);
        auto users = store;
        legacyServer = std::make_unique<WebSocketServer>(
            legacyPort, std::make_unique<platform::QtLocalWebSocketServer>(), std::make_shared<BenchVerifier>(client),
            std::make_shared<PeerVerification>(std::make_shared<platform::ProcPeerProcessResolver>()),
            [users, legacyRouter](
                const QString& browser, quint16 peerPort, const platform::ExecutableIdentity& program) {
                return std::make_shared<LegacyWebSocketHandler>(browser, peerPort, program, users, legacyRouter);
            },
            Clock::system());
        legacyServer->start();
        return legacyServer->isListening();
    }

    quint16 legacyPort = 0;
    std::unique_ptr<WebSocketServer> legacyServer;

    // The web service's part of a lock-auth alone: the nonce sent to the fake, `count` times in turn,
    // timed in this process without a browser.
    QByteArray nonceFigures(int count)
    {
        NonceSender sender(vault.service().makeClient());
        const SerialNumber key = *SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:01"));
        const LockId lock;
        std::vector<qint64> latencies;
        int failures = 0;
        QElapsedTimer clock;
        for (int i = -10; i < count; ++i) {
            clock.start();
            try {
                test::await(sender.sendNonce(key, lock, QStringLiteral("bench-nonce")), 5000);
                if (i >= 0) {
                    latencies.push_back(clock.nsecsElapsed() / 1000);
                }
            } catch (const std::exception&) {
                ++failures;
            }
        }
        return latencyLine("send-nonce to the fake", std::move(latencies), failures);
    }
};

#endif

// The phases the command line chose, each run as often as it asked, instrumented under callgrind.
class Phases {
public:
    explicit Phases(const QStringList& arguments)
    {
        const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
        if (only >= 0 && only + 1 < arguments.size()) {
            m_only = arguments[only + 1].split(u',', Qt::SkipEmptyParts);
        }
        const qsizetype repeat = arguments.indexOf(QStringLiteral("--repeat"));
        if (repeat >= 0 && repeat + 1 < arguments.size()) {
            m_repeat = std::max(1, arguments[repeat + 1].toInt());
        }
    }

    bool chosen(const QString& phase) const { return m_only.isEmpty() || m_only.contains(phase); }
    bool anyChosen(const QStringList& phases) const
    {
        return std::any_of(phases.begin(), phases.end(), [this](const QString& phase) { return chosen(phase); });
    }

    void run(const QString& phase, const std::function<void()>& body) const
    {
        if (!chosen(phase)) {
            return;
        }
        for (int i = 0; i < m_repeat; ++i) {
#ifdef QUILLMAR_BENCH_CALLGRIND
            CALLGRIND_START_INSTRUMENTATION;
#endif
            body();
#ifdef QUILLMAR_BENCH_CALLGRIND
            CALLGRIND_STOP_INSTRUMENTATION;
#endif
        }
    }

private:
    QStringList m_only;
    int m_repeat = 1;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const Phases phases(application.arguments());
    const QString client = QCoreApplication::applicationDirPath() + QStringLiteral("/BridgeRoundTripBenchClient");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");

    const quint16 port = benchFreePort();
    const auto server = benchServer(port, client, std::make_shared<BenchExchange>(), std::make_shared<BenchRouter>());
    if (!server) {
        return 1;
    }
    const QString portText = QString::number(port);

    phases.run(QStringLiteral("single"), [&] {
        report(runClient(client,
                   { portText, QStringLiteral("single"), quick ? QStringLiteral("500") : QStringLiteral("5000") }),
            "p99 <= 1000 us");
    });
    phases.run(QStringLiteral("load"), [&] {
        const QByteArray line = runClient(client,
            { portText, QStringLiteral("load"), QStringLiteral("50"), QStringLiteral("50"),
                quick ? QStringLiteral("3") : QStringLiteral("20") });
        // A sender that went out later than the goal was itself kept from running: the replies waited
        // for the same processors, and the figures measure this machine's load, not the server.
        constexpr qint64 GoalUs = 2000;
        const qint64 senderLate = lineField(line, "sender_late_max_us");
        report(line, "p99 <= 2000 us",
            senderLate > GoalUs ? "the bench's own sender ran " + QByteArray::number(senderLate) + " us late"
                                : QByteArray());
    });

    if (phases.chosen(QStringLiteral("accept"))) {
        // 300 more processes of our user for the peer check to walk past.
        std::vector<std::unique_ptr<QProcess>> sleepers;
        for (int i = 0; i < 300; ++i) {
            sleepers.push_back(std::make_unique<QProcess>());
            sleepers.back()->start(QStringLiteral("sleep"), { QStringLiteral("600") });
        }
        for (auto& sleeper : sleepers) {
            sleeper->waitForStarted();
        }
        phases.run(QStringLiteral("accept"), [&] {
            report(runClient(client,
                       { portText, QStringLiteral("accept"), quick ? QStringLiteral("20") : QStringLiteral("100") }),
                "p99 <= 50000 us, 300 extra processes");
        });
        for (auto& sleeper : sleepers) {
            sleeper->kill();
            sleeper->waitForFinished();
        }
    }

#ifdef QUILLMAR_BENCH_REAL_BRIDGE
    if (!phases.anyChosen({ QStringLiteral("get"), QStringLiteral("list"), QStringLiteral("create-passkey"),
            QStringLiteral("rs256-stall"), QStringLiteral("login-passkey"), QStringLiteral("legacy-lock-auth"),
            QStringLiteral("send-nonce"), QStringLiteral("legacy-credweb"), QStringLiteral("legacy-p1") })) {
        return 0;
    }
    RealBridge real;
    const quint16 realPort = benchFreePort();
    real.legacyPort = benchFreePort();
    if (!real.start(realPort, client)) {
        return 1;
    }
    const QString realPortText = QString::number(realPort);
    const QString count = quick ? QStringLiteral("300") : QStringLiteral("3000");
    phases.run(QStringLiteral("get"), [&] {
        report(runClient(client, { realPortText, QStringLiteral("get"), count, real.credId }), "p99 <= 2000 us");
    });
    // A page of site 1234: its 4 items of 10,000.
    phases.run(QStringLiteral("list"), [&] {
        report(runClient(client,
                   { realPortText, QStringLiteral("list"), count, QStringLiteral("https://www.site1234.com/login"),
                       QString::number(RealItemsPerSite) }),
            "p99 <= 5000 us, 10,000 items");
    });
    phases.run(QStringLiteral("create-passkey"), [&] {
        const QString passkeyCount = quick ? QStringLiteral("100") : QStringLiteral("500");
        report(
            runClient(client, { realPortText, QStringLiteral("create-passkey"), passkeyCount, QStringLiteral("-7") }),
            "p99 <= 20000 us");
    });
    phases.run(QStringLiteral("rs256-stall"), [&] {
        // The same watch over two idle seconds first: what this machine's scheduling alone costs.
        qint64 idleStall = 0;
        {
            StallWatch idle;
            QEventLoop wait;
            QTimer::singleShot(2000, &wait, &QEventLoop::quit);
            wait.exec();
            idleStall = idle.longestMicroseconds();
        }
        StallWatch watch;
        // What the phase cost the main thread itself (the stall watch's own ticks included), which the
        // load of a shared machine does not inflate as it does the gaps between those ticks.
        const double cpuBefore = threadCpuMilliseconds();
        const QByteArray line = runClient(client,
            { realPortText, QStringLiteral("create-passkey"), quick ? QStringLiteral("10") : QStringLiteral("40"),
                QStringLiteral("-257") });
        const auto mainCpu = qint64((threadCpuMilliseconds() - cpuBefore) * 1000);
        // When the watch alone, with nothing to do, already saw a gap over the goal, the machine's
        // scheduling decides the figure and it says nothing of the passkey's work.
        constexpr qint64 GoalUs = 10000;
        report(line.isEmpty() ? line
                              : line + " main_thread_stall_max_us=" + QByteArray::number(watch.longestMicroseconds())
                    + " idle_stall_max_us=" + QByteArray::number(idleStall)
                    + " main_thread_cpu_us=" + QByteArray::number(mainCpu),
            "main-thread stall <= 10000 us",
            idleStall > GoalUs ? "the idle watch alone read " + QByteArray::number(idleStall) + " us" : QByteArray());
    });
    phases.run(QStringLiteral("login-passkey"), [&] {
        report(runClient(client, { realPortText, QStringLiteral("login-passkey"), count }), "p99 <= 2000 us");
    });
    const QString legacyPortText = QString::number(real.legacyPort);
    phases.run(QStringLiteral("legacy-lock-auth"), [&] {
        report(runClient(client, { legacyPortText, QStringLiteral("legacy-lock-auth"), count }), "p99 <= 2000 us");
    });
    phases.run(QStringLiteral("send-nonce"), [&] { report(real.nonceFigures(count.toInt()), "(part of lock-auth)"); });
    phases.run(QStringLiteral("legacy-credweb"), [&] {
        report(runClient(client,
                   { legacyPortText, QStringLiteral("legacy-credweb"), count,
                       QStringLiteral("https://www.site1234.com/login"), QString::number(RealItemsPerSite) }),
            "p99 <= 5000 us, 10,000 items");
    });
    // A login typed on a page of site 1234, found among its 4 items by the user name.
    phases.run(QStringLiteral("legacy-p1"), [&] {
        report(runClient(client,
                   { legacyPortText, QStringLiteral("legacy-p1"), count,
                       QStringLiteral("https://www.site1234.com/login"), QStringLiteral("user1234@mail.example.org") }),
            "p99 <= 5000 us, 10,000 items");
    });
#endif
    return 0;
}
