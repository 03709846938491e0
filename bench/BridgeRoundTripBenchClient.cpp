// The browser's side of the bridge round-trip bench, run by BridgeRoundTripBench as a program of its
// own: it connects to the bench's server, agrees the bench's fixed key and times requests from before
// sealing to after opening the reply. Prints one line of latencies in microseconds per phase.
//
//   BridgeRoundTripBenchClient PORT single COUNT          one connection, COUNT requests in turn
//   BridgeRoundTripBenchClient PORT load CONNECTIONS RATE SECONDS
//                                                         open loop: each connection sends RATE
//                                                         requests a second, on schedule, whether or
//                                                         not earlier ones were answered
//   BridgeRoundTripBenchClient PORT accept COUNT          COUNT fresh connections, open to first reply
// Against the real bridge, with the P-256 exchange and sealing of the browser test client:
//   BridgeRoundTripBenchClient PORT get COUNT CREDID      get-vault-object of that item, in turn
//   BridgeRoundTripBenchClient PORT list COUNT PAGE EXPECTED
//                                                         list-vault-objects for the page's domain,
//                                                         each answer holding EXPECTED credentials
//   BridgeRoundTripBenchClient PORT create-passkey COUNT ALG
//                                                         create-passkey of a new item, COSE algorithm ALG
//   BridgeRoundTripBenchClient PORT login-passkey COUNT   login-with-passkey with one ES256 passkey that
//                                                         it creates first
// The older extensions' plain bridge, with the plain client of the tests:
//   BridgeRoundTripBenchClient PORT legacy-lock-auth COUNT
//                                                         lock-auth-request, to its third frame
//   BridgeRoundTripBenchClient PORT legacy-credweb COUNT PAGE EXPECTED
//                                                         get-vault-object of "credWeb" for the page
//   BridgeRoundTripBenchClient PORT legacy-p1 COUNT PAGE USERNAME
//                                                         save-vault-object-p1 of a login typed on the
//                                                         page, matched by page and user name (another
//                                                         password: nothing is saved)
// Each real phase first sends a few requests it does not count, so that the figures show a warm
// vault (item titles and sort keys computed once, as the main window has them) rather than its
// first read.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"

#ifdef QUILLMAR_BENCH_REAL_BRIDGE
#include <functional>

#include <QJsonArray>

#include "tests/support/BrowserClient/BrowserClient.h"
#include "tests/support/BrowserClient/LegacyBrowserClient.h"
#endif

using namespace quillmar;

namespace {

const QString BenchOrigin = QStringLiteral("chrome-extension://benchbenchbenchbenchbenchbenchbe");
const AESKey BenchKey(QByteArray(32, '\x42'));
const QString BenchExchange = QStringLiteral("{\"command\":\"app-auth-request\",\"publicKey\":\"bench\"}");

QElapsedTimer benchClock;

qint64 nowMicroseconds()
{
    return benchClock.nsecsElapsed() / 1000;
}

QString sealedRequest(const QString& senderId)
{
    const QByteArray payload = QByteArrayLiteral("{\"credId\":\"00000000-0000-4000-8000-000000000000\"}");
    const GCMObject<QByteArray> sealed = encrypt(BenchKey, payload, makeNonce(16));
    QJsonObject frame { { QStringLiteral("command"), QStringLiteral("get-vault-object") },
        { QStringLiteral("senderId"), senderId }, { QStringLiteral("data"), sealed.toJson() } };
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// The reply's sender id, after opening its payload; an empty text when it does not open.
QString openedReply(const QString& text)
{
    const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
    try {
        const QByteArray body = decrypt(BenchKey, GCMObject<QByteArray>::fromJson(reply.value(u"data").toObject()));
        if (body.size() < 1024) {
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
    return reply.value(u"senderId").toString();
}

// Opens a connection and agrees the key; the time from open() to the exchange's reply, or -1.
qint64 connectAndExchange(QWebSocket& socket, quint16 port)
{
    QEventLoop loop;
    qint64 answeredAt = -1;
    QObject::connect(&socket, &QWebSocket::connected, &loop, [&] { socket.sendTextMessage(BenchExchange); });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&](const QString&) {
        answeredAt = nowMicroseconds();
        loop.quit();
    });
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    const qint64 openedAt = nowMicroseconds();
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    loop.exec();
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    return answeredAt < 0 ? -1 : answeredAt - openedAt;
}

// `more` goes at the end of the line (" name=value" fields).
void printLatencies(const char* phase, std::vector<qint64> latencies, int failures, const QByteArray& more = {})
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies.empty() ? -1 : latencies[std::min(latencies.size() - 1, size_t(share * latencies.size()))];
    };
    std::printf("%s count=%zu failures=%d p50_us=%lld p99_us=%lld max_us=%lld%s\n", phase, latencies.size(), failures,
        static_cast<long long>(at(0.50)), static_cast<long long>(at(0.99)),
        static_cast<long long>(latencies.empty() ? -1 : latencies.back()), more.constData());
    std::fflush(stdout);
}

int runSingle(quint16 port, int count)
{
    QWebSocket socket(BenchOrigin);
    if (connectAndExchange(socket, port) < 0) {
        std::fprintf(stderr, "no key exchange\n");
        return 1;
    }
    std::vector<qint64> latencies;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        QEventLoop loop;
        QString answer;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
            answer = openedReply(text);
            loop.quit();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(5000);
        const qint64 start = nowMicroseconds();
        socket.sendTextMessage(sealedRequest(QString::number(i)));
        loop.exec();
        QObject::disconnect(&socket, nullptr, &loop, nullptr);
        if (answer == QString::number(i)) {
            latencies.push_back(nowMicroseconds() - start);
        } else {
            ++failures;
        }
    }
    printLatencies("single", latencies, failures);
    return 0;
}

int runLoad(quint16 port, int connections, int rate, int seconds)
{
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    for (int c = 0; c < connections; ++c) {
        sockets.push_back(std::make_unique<QWebSocket>(BenchOrigin));
        if (connectAndExchange(*sockets.back(), port) < 0) {
            std::fprintf(stderr, "no key exchange on connection %d\n", c);
            return 1;
        }
    }
    // Open loop: requests go out on their schedule whatever the replies do. Latency counts from
    // when a request went out; the sender only wakes every millisecond, so counting from when it
    // was due would charge the server for the sender's own timer. The sender's worst lag is printed
    // on the figures' line, so a stalled sender still shows.
    QHash<QString, qint64> dueAt;
    qint64 worstSendLag = 0;
    std::vector<qint64> latencies;
    int failures = 0;
    for (auto& socket : sockets) {
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QString senderId = openedReply(text);
            const auto due = dueAt.constFind(senderId);
            if (due == dueAt.constEnd()) {
                ++failures;
                return;
            }
            latencies.push_back(nowMicroseconds() - *due);
            dueAt.erase(due);
        });
    }
    const qint64 interval = 1000000 / rate;
    const qint64 start = nowMicroseconds();
    const qint64 end = start + qint64(seconds) * 1000000;
    std::vector<qint64> nextDue(sockets.size());
    for (size_t c = 0; c < sockets.size(); ++c) {
        nextDue[c] = start + qint64(c) * interval / qint64(sockets.size()); // spread the connections out
    }
    int sent = 0;
    QTimer tick;
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = nowMicroseconds();
        for (size_t c = 0; c < sockets.size(); ++c) {
            while (nextDue[c] <= now && nextDue[c] < end) {
                const QString senderId = QString::number(sent++);
                const QString request = sealedRequest(senderId);
                const qint64 sentAt = nowMicroseconds();
                worstSendLag = std::max(worstSendLag, sentAt - nextDue[c]);
                dueAt.insert(senderId, sentAt);
                sockets[c]->sendTextMessage(request);
                nextDue[c] += interval;
            }
        }
        if (now >= end + 2000000 || (now >= end && dueAt.isEmpty())) {
            loop.quit();
        }
    });
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    loop.exec();
    failures += int(dueAt.size());
    // The bench does not judge the figures of a sender that ran late: the machine starved it.
    printLatencies("load", latencies, failures, " sender_late_max_us=" + QByteArray::number(worstSendLag));
    return 0;
}

int runAccept(quint16 port, int count)
{
    std::vector<qint64> latencies;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        QWebSocket socket(BenchOrigin);
        const qint64 latency = connectAndExchange(socket, port);
        if (latency < 0) {
            ++failures;
        } else {
            latencies.push_back(latency);
        }
        socket.abort();
    }
    printLatencies("accept", latencies, failures);
    return 0;
}

#ifdef QUILLMAR_BENCH_REAL_BRIDGE

constexpr int RealWarmUpRequests = 10;

// One connection through the real exchange, then COUNT requests in turn, each timed from before
// sealing to after opening its reply; `answered` says whether an opened reply is the right one.
int runReal(quint16 port, const char* phase, int count, const QString& command, const QJsonObject& payload,
    const std::function<bool(const test::BrowserClient::Reply&)>& answered)
{
    test::BrowserClient browser(BenchOrigin);
    browser.timeoutMs = 5000;
    if (!browser.connectTo(port)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    const auto exchanged = browser.exchange(QStringLiteral("5.0.0"));
    if (!exchanged || exchanged->status != 0) {
        std::fprintf(stderr, "no key exchange (status %d)\n", exchanged ? exchanged->status : 0);
        return 1;
    }
    std::vector<qint64> latencies;
    int failures = 0;
    for (int i = -RealWarmUpRequests; i < count; ++i) {
        const qint64 start = nowMicroseconds();
        const auto reply = browser.request(command, payload, QString::number(i));
        const qint64 end = nowMicroseconds();
        if (!reply || reply->status != 0 || !answered(*reply)) {
            ++failures;
        } else if (i >= 0) {
            latencies.push_back(end - start);
        }
    }
    printLatencies(phase, latencies, failures);
    return 0;
}

int runRealGet(quint16 port, int count, const QString& credId)
{
    return runReal(port, "get-vault-object", count, QStringLiteral("get-vault-object"),
        QJsonObject { { QStringLiteral("credId"), credId } }, [&](const test::BrowserClient::Reply& reply) {
            return reply.json().value(u"credential").toObject().value(u"credId").toString() == credId;
        });
}

int runRealList(quint16 port, int count, const QString& page, int expected)
{
    return runReal(port, "list-vault-objects", count, QStringLiteral("list-vault-objects"),
        QJsonObject { { QStringLiteral("domains"), QJsonArray { page } } },
        [&](const test::BrowserClient::Reply& reply) {
            return reply.json().value(u"credentials").toArray().size() == expected;
        });
}

const QString BenchRpId = QStringLiteral("passkeys.bench.example");
// The sign-in phase's own site: the passkeys the creation phases made before it (RS256 among them)
// are on the other one, so the item it signs with is the ES256 passkey it made itself.
const QString BenchLoginRpId = QStringLiteral("login.passkeys.bench.example");

QJsonObject passkeyOptions(int algorithm, const QString& rpId = BenchRpId)
{
    return QJsonObject { { QStringLiteral("supportedAlgorithms"), QJsonArray { algorithm } },
        { QStringLiteral("rpId"), rpId }, { QStringLiteral("rpName"), QStringLiteral("Bench") },
        { QStringLiteral("userHandle"), QStringLiteral("AQIDBA==") },
        { QStringLiteral("username"), QStringLiteral("bench") },
        { QStringLiteral("origin"), QString(QStringLiteral("https://") + rpId) } };
}

int runRealCreatePasskey(quint16 port, int count, int algorithm)
{
    return runReal(port, algorithm == -257 ? "create-passkey RS256" : "create-passkey ES256", count,
        QStringLiteral("create-passkey"), passkeyOptions(algorithm), [&](const test::BrowserClient::Reply& reply) {
            return reply.json().value(u"publicKeyAlgorithm").toInt() == algorithm;
        });
}

int runRealLoginPasskey(quint16 port, int count)
{
    // The item holding a fresh passkey, found as the extension finds it.
    QJsonObject request;
    {
        test::BrowserClient browser(BenchOrigin);
        if (!browser.connectTo(port) || !browser.exchange(QStringLiteral("5.0.0"))) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        const auto created = browser.request(QStringLiteral("create-passkey"), passkeyOptions(-7, BenchLoginRpId));
        const auto listed = browser.request(
            QStringLiteral("list-vault-objects"), QJsonObject { { QStringLiteral("rpId"), BenchLoginRpId } });
        if (!created || created->status != 0 || !listed || listed->json().value(u"credentials").toArray().isEmpty()) {
            std::fprintf(stderr, "no passkey to sign in with\n");
            return 1;
        }
        const QJsonObject record = listed->json().value(u"credentials").toArray().first().toObject();
        request = QJsonObject { { QStringLiteral("rpId"), BenchLoginRpId },
            { QStringLiteral("clientDataHash"), QString::fromLatin1(QByteArray(32, 'c').toBase64()) },
            { QStringLiteral("credId"), record.value(u"credId") },
            { QStringLiteral("userId"), record.value(u"userId") } };
    }
    return runReal(port, "login-with-passkey", count, QStringLiteral("login-with-passkey"), request,
        [](const test::BrowserClient::Reply& reply) { return reply.json().contains(u"signature"); });
}

// One plain connection, then COUNT requests in turn, each timed from sending to its last frame;
// `answered` says whether the frames are the right ones.
int runLegacy(quint16 port, const char* phase, int count, const std::function<void(test::LegacyBrowserClient&)>& send,
    int frames, const std::function<bool(const QList<QJsonObject>&)>& answered)
{
    test::LegacyBrowserClient browser(BenchOrigin);
    browser.timeoutMs = 5000;
    if (!browser.connectTo(port)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    std::vector<qint64> latencies;
    int failures = 0;
    for (int i = -RealWarmUpRequests; i < count; ++i) {
        const qint64 start = nowMicroseconds();
        send(browser);
        const QList<QJsonObject> reply = browser.receive(frames);
        const qint64 end = nowMicroseconds();
        if (reply.size() != frames || !answered(reply)) {
            ++failures;
        } else if (i >= 0) {
            latencies.push_back(end - start);
        }
    }
    printLatencies(phase, latencies, failures);
    return 0;
}

int runLegacyLockAuth(quint16 port, int count)
{
    return runLegacy(
        port, "legacy lock-auth", count,
        [](test::LegacyBrowserClient& browser) { browser.lockAuth(QStringLiteral("5.0.0")); }, 3,
        [](const QList<QJsonObject>& reply) {
            return reply[0].value(u"data").toObject().value(u"status").toInt(-1) == 0
                && reply[2].value(u"command").toString() == u"set-options";
        });
}

int runLegacyCredWeb(quint16 port, int count, const QString& page, int expected)
{
    const QJsonArray lookup { QJsonObject {
        { QStringLiteral("type"), QStringLiteral("credWeb") }, { QStringLiteral("url"), page } } };
    return runLegacy(
        port, "legacy get-vault-object credWeb", count,
        [&](test::LegacyBrowserClient& browser) { browser.send(QStringLiteral("get-vault-object"), lookup); }, 1,
        [&](const QList<QJsonObject>& reply) {
            return reply[0].value(u"data").toObject().value(u"credentials").toArray().size() == expected;
        });
}

int runLegacySaveP1(quint16 port, int count, const QString& page, const QString& username)
{
    const QJsonObject submitted { { QStringLiteral("matchUsernames"), true },
        { QStringLiteral("usernames"), QJsonArray { username } },
        { QStringLiteral("password"), QStringLiteral("typed") }, { QStringLiteral("url"), page } };
    return runLegacy(
        port, "legacy save-vault-object-p1 matchUsernames", count,
        [&](test::LegacyBrowserClient& browser) { browser.send(QStringLiteral("save-vault-object-p1"), submitted); }, 1,
        [](const QList<QJsonObject>& reply) {
            const QJsonObject data = reply[0].value(u"data").toObject();
            return data.value(u"triggerOverlay").toBool() && !data.value(u"credId").toString().isEmpty();
        });
}

#endif

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchClock.start();
    const QStringList args = application.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s PORT single|load|accept|get|list ...\n", argv[0]);
        return 2;
    }
    const quint16 port = quint16(args[1].toUInt());
    const QString mode = args[2];
    if (mode == u"single") {
        return runSingle(port, args[3].toInt());
    }
    if (mode == u"load" && args.size() >= 6) {
        return runLoad(port, args[3].toInt(), args[4].toInt(), args[5].toInt());
    }
    if (mode == u"accept") {
        return runAccept(port, args[3].toInt());
    }
#ifdef QUILLMAR_BENCH_REAL_BRIDGE
    if (mode == u"get" && args.size() >= 5) {
        return runRealGet(port, args[3].toInt(), args[4]);
    }
    if (mode == u"list" && args.size() >= 6) {
        return runRealList(port, args[3].toInt(), args[4], args[5].toInt());
    }
    if (mode == u"create-passkey" && args.size() >= 5) {
        return runRealCreatePasskey(port, args[3].toInt(), args[4].toInt());
    }
    if (mode == u"login-passkey") {
        return runRealLoginPasskey(port, args[3].toInt());
    }
    if (mode == u"legacy-lock-auth") {
        return runLegacyLockAuth(port, args[3].toInt());
    }
    if (mode == u"legacy-credweb" && args.size() >= 6) {
        return runLegacyCredWeb(port, args[3].toInt(), args[4], args[5].toInt());
    }
    if (mode == u"legacy-p1" && args.size() >= 6) {
        return runLegacySaveP1(port, args[3].toInt(), args[4], args[5]);
    }
#endif
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
