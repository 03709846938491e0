#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include "core/Account/AuthenticationRecords.h"
#include "core/Account/TwoFactorError.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/AnswerContent.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"
#include "core/Networking/WebRequestPerformer.h"
#include "core/VaultWeb/VaultWebMessages.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/RepeatedContent.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;
using Response = FakeWebService::Response;

namespace {

const NetworkPath Check = NetworkPath::api(QStringLiteral("2fa/check"));

quint32 crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            }
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

// `data` as a gzip member: qCompress gives a zlib stream (after its four-byte length), whose deflate
// data a gzip header and trailer wrap instead.
QByteArray gzip(const QByteArray& data)
{
    const QByteArray zlib = qCompress(data, 9);
    QByteArray member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    member += zlib.mid(6, zlib.size() - 10);
    const quint32 trailer[] = { qToLittleEndian(crc32(data)), qToLittleEndian(quint32(data.size())) };
    member.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
    return member;
}

// Answers requests, each connection on a thread of its own, each request with `head` and then the
// pieces a fresh `next` gives, as fast as the client takes them, until `next` gives nothing (the
// connection is then closed) or the client hangs up. Qt sends a request again on a connection that
// closed before its answer ended: that one is answered the same way. Connections are served side by
// side, so that one the client opened and left idle never holds up the one it sends its request on.
class StreamedAnswer {
public:
    using Pieces = std::function<QByteArray()>;
    // However the client behaves, the test ends.
    static constexpr qint64 MostSent = qint64(1) << 30;

    StreamedAnswer(QByteArray head, std::function<Pieces()> pieces)
        : m_head(std::move(head))
        , m_pieces(std::move(pieces))
    {
        std::promise<quint16> port;
        std::future<quint16> listening = port.get_future();
        m_thread = std::thread([this, &port] { serve(port); });
        m_port = listening.get();
    }
    ~StreamedAnswer() { sentInAll(); }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Takes no more requests, and waits until every answer ended or its client hung up.
    qint64 sentInAll()
    {
        m_stopped = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        for (std::thread& connection : m_connections) {
            connection.join();
        }
        m_connections.clear();
        return m_sent;
    }

private:
    // Hands each accepted connection over as its descriptor, so that a thread of its own makes its
    // socket.
    class Listener : public QTcpServer {
    public:
        std::vector<qintptr> accepted;

    protected:
        void incomingConnection(qintptr descriptor) override { accepted.push_back(descriptor); }
    };

    void serve(std::promise<quint16>& port)
    {
        Listener server;
        server.listen(QHostAddress::LocalHost);
        port.set_value(server.serverPort());
        while (!m_stopped) {
            server.waitForNewConnection(20);
            for (const qintptr descriptor : std::exchange(server.accepted, {})) {
                m_connections.emplace_back([this, descriptor] {
                    auto socket = std::make_unique<QTcpSocket>();
                    socket->setSocketDescriptor(descriptor);
                    answer(std::move(socket));
                });
            }
        }
    }

    void answer(std::unique_ptr<QTcpSocket> socket)
    {
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(30000)) {
            request += socket->readAll();
        }
        socket->write(m_head);
        const Pieces next = m_pieces();
        while (m_sent < MostSent && socket->state() == QAbstractSocket::ConnectedState) {
            const QByteArray piece = next();
            if (piece.isEmpty()) {
                break;
            }
            socket->write(piece);
            if (!socket->waitForBytesWritten(30000)) {
                return;
            }
            m_sent += piece.size();
        }
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(30000)) { }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            socket->waitForDisconnected(5000);
        }
    }

    QByteArray m_head;
    std::function<Pieces()> m_pieces;
    std::thread m_thread;
    // Touched by the serving thread only, until it was joined.
    std::vector<std::thread> m_connections;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent { 0 };
    std::atomic<bool> m_stopped { false };
};

// A success that never ends, sent in chunks.
std::unique_ptr<StreamedAnswer> endlessAnswer()
{
    constexpr qint64 Chunk = 64 * 1024;
    const QByteArray chunk = QByteArray::number(Chunk, 16) + "\r\n" + QByteArray(Chunk, ' ') + "\r\n";
    return std::make_unique<StreamedAnswer>(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
        [chunk] { return [chunk] { return chunk; }; });
}

// How a hostile answer's end is told.
enum class Framing { announced, chunked, closed };

// A success of `size` bytes of content (`prefix`, then `unit` over and over, then `suffix`; or `body`
// whole when given, announced as `size` when that is set too), as `framing` says, with `coding` as its
// Content-Encoding.
struct HostileAnswer {
    Framing framing = Framing::announced;
    QByteArray prefix;
    QByteArray unit;
    QByteArray suffix;
    qint64 size = 0;
    QByteArray body;
    QByteArray coding;
    // Chunks without the last one: the connection closes on an answer that never ended.
    bool unended = false;

    // `prefix`, then `unit` repeated, then `suffix`: `size` bytes in all.
    static HostileAnswer repeated(Framing framing, QByteArray prefix, QByteArray unit, QByteArray suffix, qint64 size)
    {
        HostileAnswer answer;
        answer.framing = framing;
        answer.prefix = std::move(prefix);
        answer.unit = std::move(unit);
        answer.suffix = std::move(suffix);
        answer.size = size;
        return answer;
    }
    // `body` as it stands, in the content coding `coding` if one is given.
    static HostileAnswer whole(Framing framing, QByteArray body, QByteArray coding = {})
    {
        HostileAnswer answer;
        answer.framing = framing;
        answer.body = std::move(body);
        answer.coding = std::move(coding);
        return answer;
    }

    std::unique_ptr<StreamedAnswer> serve() const
    {
        const qint64 total = body.isNull() ? size : body.size();
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (!coding.isEmpty()) {
            head += "Content-Encoding: " + coding + "\r\n";
        }
        if (framing == Framing::announced) {
            head += "Content-Length: " + QByteArray::number(size > 0 ? size : total) + "\r\n";
        } else if (framing == Framing::chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else {
            head += "Connection: close\r\n";
        }
        head += "\r\n";
        struct State {
            HostileAnswer answer;
            test::RepeatedContent content;
            qint64 given = 0;
            bool ended = false;
        };
        return std::make_unique<StreamedAnswer>(head, [answer = *this, total] {
            auto state = std::make_shared<State>(
                State { answer, test::RepeatedContent { answer.prefix, answer.unit, answer.suffix, total } });
            return [state, total, chunked = answer.framing == Framing::chunked, unended = answer.unended] {
                constexpr qint64 Piece = 256 * 1024;
                if (state->ended) {
                    return QByteArray();
                }
                QByteArray piece;
                const HostileAnswer& served = state->answer;
                if (!served.body.isNull()) {
                    piece = served.body.mid(state->given, Piece);
                } else {
                    piece = state->content.piece(state->given, Piece);
                }
                state->given += piece.size();
                if (piece.isEmpty()) {
                    state->ended = true;
                    return chunked && !unended ? QByteArray("0\r\n\r\n") : QByteArray();
                }
                return chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
            };
        });
    }
};

// The bytes this process has read from files and sockets, as the kernel counts them; nothing where
// it does not.
std::optional<qint64> bytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return std::nullopt;
}

// Runs a request and gives the text of the error it failed with ("ok" when it passed).
template <typename Task> QString outcome(Task task)
{
    try {
        await(std::move(task));
        return QStringLiteral("ok");
    } catch (const Error& error) {
        return error.userMessage();
    }
}

// The text of the error a request failed with: the transfer's own ("The answer is too large.") when
// it failed in transfer, else the error's; "ok" when it passed. It waits past any attempt's own
// deadline, so that the request decides how it ends: on a loaded machine a hostile answer can take
// tens of seconds to stream in pieces.
template <typename Task> QString failure(Task task)
{
    try {
        await(std::move(task), 90000);
        return QStringLiteral("ok");
    } catch (const WebRequestError& error) {
        return error.transferError() ? error.transferError()->userMessage() : error.userMessage();
    } catch (const Error& error) {
        return error.userMessage();
    }
}

const QByteArray LoginFields = R"("status":0,"email":"ann@example.com","name":"Ann",)"
                               R"("loginId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b",)"
                               R"("userId":"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b")";

// An answer record and a service error read whole from the answer, each noting the thread it was
// read on.
struct ThreadNotedAnswer {
    static inline std::atomic<QThread*> readOn = nullptr;

    static ThreadNotedAnswer fromJson(const QJsonObject&)
    {
        readOn = QThread::currentThread();
        return {};
    }
};

class ThreadNotedError : public Error {
public:
    static inline std::atomic<QThread*> readOn = nullptr;

    ThreadNotedError()
        : Error(QStringLiteral("Refused"))
    {
    }
    static std::optional<ThreadNotedError> fromRawValue(int) { return std::nullopt; }
    static ThreadNotedError fromJson(const QJsonObject&)
    {
        readOn = QThread::currentThread();
        return {};
    }
};

} // namespace

Q_DECLARE_METATYPE(HostileAnswer)

class TestWebRequestPerformer : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<WebRequestPerformer> m_performer;

    void usePerformer(const QString& baseUrl, std::chrono::duration<double> timeout = std::chrono::seconds(5))
    {
        m_performer = std::make_unique<WebRequestPerformer>(
            ServerConfiguration { baseUrl, timeout, m_service->baseUrl() + QStringLiteral("/gateway") });
    }

    QCoro::Task<QByteArray> post(const NetworkPath& path, std::optional<QByteArray> body = QByteArray("{}"))
    {
        return m_performer->makeRequest(
            path, HTTPMethod::post, std::move(body), ExpectedError::of<TwoFactorError>(), APICredential::bearer);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        usePerformer(m_service->baseUrl());
    }

    void sendsMethodPathHeadersAndBody()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(0, { { "extra", 1 } }));
        const QByteArray body = R"({"PIN":"1234","userId":"u"})";
        const QByteArray answer = await(post(Check, body));
        QCOMPARE(QJsonDocument::fromJson(answer).object().value("extra").toInt(), 1);
        const auto request = m_service->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/2fa/check"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json; charset=utf-8"));
        QVERIFY(request.header("Authorization").isEmpty());
        QCOMPARE(request.body, body);
        // The body is never logged, not even in part.
        QVERIFY(!logLines(u"Networking").join(u'\n').contains(QStringLiteral("1234")));
    }

    void requestWithoutBodyStillNamesItsContentType()
    {
        m_service->on("GET", "/api/2fa/enabled", Response::envelope(0));
        await(m_performer->makeRequest(NetworkPath::api(QStringLiteral("2fa/enabled")), HTTPMethod::get, std::nullopt,
            ExpectedError::of<TwoFactorError>(), APICredential::none));
        const auto request = m_service->requests().constFirst();
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    void envelopeStatusChoosesTheError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status 0") << QByteArray(R"({"status":0,"a":[1]})") << "ok";
        QTest::newRow("endpoint code") << QByteArray(R"({"status":-222})") << "Invalid PIN";
        QTest::newRow("common code") << QByteArray(R"({"status":-36})") << "Rate Limit Reached. Try Again Later";
        QTest::newRow("other endpoint's code") << QByteArray(
            R"({"status":-22})") << "Unexpected error occured. Updating Quillmar app may solve this issue: Code -22";
        QTest::newRow("unknown code") << QByteArray(
            R"({"status":-999})") << "Unexpected error occured. Updating Quillmar app may solve this issue: Code -999";
        QTest::newRow("no envelope") << QByteArray("{}") << R"(keyNotFound: No value associated with key "status".)";
        QTest::newRow("status not integer") << QByteArray(
            R"({"status":"0"})") << "typeMismatch at status: Expected to decode an integer but found a string instead.";
        QTest::newRow("nested 0 under a failure")
            << QByteArray(R"({"data":{"status":0},"status":-222})") << "Invalid PIN";
        QTest::newRow("0 inside a string")
            << QByteArray("{\"note\":\"\\\"status\\\":0\",\"status\":-222}") << "Invalid PIN";
    }
    void envelopeStatusChoosesTheError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/2fa/check", Response::raw(200, body));
        QCOMPARE(outcome(post(Check)), expected);
    }

    void commonCodeIsLoggedWithItsPath()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(-11));
        QVERIFY_THROWS_EXCEPTION(APIError, await(post(Check)));
        QVERIFY(logLines(u"Networking")
                    .contains(QStringLiteral("API Error for /api/2fa/check: Internal Server Error -11")));
    }

    void httpFailureKeepsTheBodyOutOfTheLog_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("204 is no success") << 204;
        QTest::newRow("404") << 404;
    }
    void httpFailureKeepsTheBodyOutOfTheLog()
    {
        QFETCH(int, status);
        const QByteArray body = status == 204 ? QByteArray() : QByteArray(R"({"status":0,"secret":"hunter2"})");
        m_service->on("POST", "/api/2fa/check", Response::raw(status, body));
        try {
            await(post(Check));
            QFAIL("expected a failed request");
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::failedRequest);
            QCOMPARE(error.statusCode(), status);
            QCOMPARE(error.body(), body);
            QCOMPARE(error.userMessage(), QStringLiteral("Request Failed: %1").arg(status));
        }
        QCOMPARE(logLines(u"Networking"),
            QStringList {
                QStringLiteral("Request failed with status %1, %2 bytes: <private>").arg(status).arg(body.size()) });
    }

    void gatewayPathIgnoresTheBaseAddressAndTheEnvelope()
    {
        usePerformer(QStringLiteral("http://127.0.0.1:9"));
        m_service->on("POST", "/gateway/prod/v1/push-challenge", Response::json({ { "message", "queued" } }));
        const QByteArray answer = await(post(NetworkPath {
            QString(), QStringLiteral("/prod/v1/push-challenge"), m_service->baseUrl() + QStringLiteral("/gateway") }));
        QCOMPARE(answer, QByteArray(R"({"message":"queued"})"));
    }

    void unusableAddressesAreRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("path");
        QTest::newRow("space in path") << "http://127.0.0.1:9"
                                       << "/api/a b";
        QTest::newRow("plain http to a remote host") << "http://example.com"
                                                     << "/api/login";
        QTest::newRow("no host") << "https://"
                                 << "/api/login";
    }
    void unusableAddressesAreRefusedBeforeSending()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, path);
        usePerformer(baseUrl);
        QCOMPARE(outcome(post(NetworkPath::literal(path))), QStringLiteral("Invalid Request URL"));
    }

    void transferFailuresReachTheCallerAsTheirKind_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dropped connection") << false << "Network connection was lost";
        QTest::newRow("tls handshake fails")
            << true << "A secure connection to the server could not be established. Please try again later.";
    }
    void transferFailuresReachTheCallerAsTheirKind()
    {
        QFETCH(bool, https);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/2fa/check", Response::dropped());
        usePerformer(https ? m_service->httpsBaseUrl() : m_service->baseUrl());
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        QCOMPARE(outcome(client.makeRequest(
                     Check, HTTPMethod::post, std::nullopt, ExpectedError::of<SetupError>(), APICredential::none, 3)),
            expected);
    }

    // A service on this computer (the fake's 127.0.0.1) is reached although the monitor reports no
    // network; any other address still fails at once, without sending.
    void aLoopbackServiceIsReachedWithoutANetwork()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(0));
        NetworkingClient local(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(false));
        QCOMPARE(outcome(local.makeRequest(Check, HTTPMethod::post, QByteArray("{}"), ExpectedError::of<SetupError>(),
                     APICredential::none, 1)),
            u"ok"_qs);
        QCOMPARE(m_service->requests().size(), 1);

        usePerformer(u"https://api.example.com"_qs);
        NetworkingClient remote(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(false));
        QCOMPARE(outcome(remote.makeRequest(Check, HTTPMethod::post, QByteArray("{}"), ExpectedError::of<SetupError>(),
                     APICredential::none, 1)),
            u"No Internet Connection"_qs);
        QCOMPARE(m_service->requests().size(), 1);
    }

    void answersThatAreNotOursFailTheRequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("307 to another host") << "307"
                                             << "Request Failed: 307";
        QTest::newRow("308 to another host") << "308"
                                             << "Request Failed: 308";
        QTest::newRow("302 to another host") << "302"
                                             << "Request Failed: 302";
        QTest::newRow("success cut short") << "cut"
                                           << "Network connection was lost";
        QTest::newRow("answer over the size limit") << "large"
                                                    << "An unexpected network error occured";
        QTest::newRow("gzip with a wrong check value") << "bad gzip"
                                                       << "An unexpected network error occured";
    }
    void answersThatAreNotOursFailTheRequest()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        FakeWebService elsewhere;
        elsewhere.on("POST", "/api/2fa/check", Response::envelope(0));
        NetworkPath path = Check;
        if (kind == u"cut") {
            m_service->on("POST", "/api/2fa/check", Response::envelope(0).cutShortBy(40));
        } else if (kind == u"large") {
            path = Check.withAnswerSizeLimit(1024);
            m_service->on("POST", "/api/2fa/check", Response::raw(200, QByteArray(4096, ' ') + "{\"status\":0}"));
        } else if (kind == u"bad gzip") {
            QByteArray body = gzip("{\"status\":0}");
            body[body.size() - 8] = char(body[body.size() - 8] ^ 1);
            m_service->on("POST", "/api/2fa/check", Response::raw(200, body).withHeader("Content-Encoding", "gzip"));
        } else {
            m_service->on("POST", "/api/2fa/check",
                Response::raw(kind.toInt(), {})
                    .withHeader("Location", (elsewhere.baseUrl() + "/api/2fa/check").toUtf8()));
        }
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        QCOMPARE(outcome(client.makeRequest(path, HTTPMethod::post, QByteArray(R"({"password":"secret"})"),
                     ExpectedError::of<SetupError>(), APICredential::none, 3)),
            expected);
        // Nothing reaches the other host, and only a time-out is tried again.
        QVERIFY(elsewhere.requests().isEmpty());
        QCOMPARE(m_service->requests().size(), 1);
    }

    // The transport asks for gzip and reads it; content that does not decode as its coding says failed
    // in transfer: it never reaches the decoders, nor counts as the answer it may begin with. One that
    // inflates past the size limit is abandoned there.
    void answerContentIsDecodedAsItsCodingSays_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray success = R"({"status":0})";
        const QString undecodable = QStringLiteral("The answer's content could not be decoded.");
        QByteArray wrongCheck = gzip(success);
        wrongCheck[wrongCheck.size() - 8] = char(wrongCheck[wrongCheck.size() - 8] ^ 1);
        QTest::newRow("gzip") << QByteArray("gzip") << gzip(success) << "ok";
        QTest::newRow("gzip in capitals") << QByteArray("GZIP") << gzip(success) << "ok";
        QTest::newRow("no coding") << QByteArray("identity") << success << "ok";
        QTest::newRow("not gzip though said to be") << QByteArray("gzip") << success << undecodable;
        QTest::newRow("wrong check value") << QByteArray("gzip") << wrongCheck << undecodable;
        QTest::newRow("cut short") << QByteArray("gzip") << gzip(success).chopped(4) << undecodable;
        QTest::newRow("more after the end") << QByteArray("gzip") << gzip(success) + "{}" << undecodable;
        QTest::newRow("gzip twice") << QByteArray("gzip, gzip") << gzip(gzip(success)) << undecodable;
        QTest::newRow("a coding not asked for") << QByteArray("compress") << success << undecodable;
        // 8 MiB of blanks before a success, in a few kilobytes, against a limit of one.
        QTest::newRow("gzip bomb") << QByteArray("gzip") << gzip(QByteArray(8 << 20, ' ') + success)
                                   << "The answer is too large.";
    }
    void answerContentIsDecodedAsItsCodingSays()
    {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // A record's limit: 1 MiB.
        QCOMPARE(Check.answerSizeLimit, AnswerSizeLimit::record);
        m_service->on("POST", "/api/2fa/check", Response::raw(200, body).withHeader("Content-Encoding", coding));
        QCOMPARE(outcome(post(Check)), expected);
        QCOMPARE(m_service->requests().constFirst().header("Accept-Encoding"), QByteArray("gzip"));
    }

    // An answer with no announced size is abandoned once what arrived passes the limit, and the client
    // takes no more from the connection than a little past it: the reply holds one read buffer at a
    // time, rather than whatever the connection brings until the size is next looked at.
    void anEndlessAnswerIsCutOffAtTheSizeLimit()
    {
        const std::optional<qint64> readBefore = bytesReadByThisProcess();
        if (!readBefore) {
            QSKIP("this kernel does not count the bytes a process reads");
        }
        const std::unique_ptr<StreamedAnswer> endless = endlessAnswer();
        usePerformer(endless->baseUrl());
        constexpr qint64 limit = 4 << 20;
        QCOMPARE(outcome(post(Check.withAnswerSizeLimit(limit))), QStringLiteral("The answer is too large."));
        const qint64 read = *bytesReadByThisProcess() - *readBefore;
        QVERIFY(endless->sentInAll() > limit);
        QVERIFY2(read < limit + 4 * WebRequestPerformer::AnswerReadBufferSize, qPrintable(QString::number(read)));
    }

    // A hostile or broken service answers a request past its limit, or within it with a text that
    // would cost many times its size to parse. An answer past the limit is abandoned as it arrives,
    // however it is framed or coded, and nothing of it is parsed; one within the limit that would
    // make too large a tree, or nests deeper than an answer may, is refused before it is parsed. The
    // request ends in an error either way, having read little past its limit. (The peak memory of
    // each shape, at the download's real limit, is bench/AnswerMemoryBench's.)
    void hostileAnswersEndInAnErrorAtTheLimit_data()
    {
        QTest::addColumn<bool>("download"); // the vault's download, else a login
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<HostileAnswer>("hostile");
        QTest::addColumn<QString>("expected"); // how the error's text starts; "|" between alternatives

        const QString tooLarge = QStringLiteral("The answer is too large.");
        const QString tooCostly = QStringLiteral("dataCorrupted: The answer holds too many values to read");
        const QString tooDeep = QStringLiteral("dataCorrupted: The answer nests deeper than 64 levels.");
        const qint64 login = AnswerSizeLimit::record;
        const qint64 huge = qint64(64) << 20;
        const HostileAnswer loginZeros
            = HostileAnswer::repeated(Framing::announced, "{" + LoginFields + R"(,"a":[)", "0,", "0]}", huge);
        QTest::newRow("login: 64 MiB of zeros, announced") << false << login << loginZeros << tooLarge;
        HostileAnswer chunked = loginZeros;
        chunked.framing = Framing::chunked;
        QTest::newRow("login: 64 MiB of zeros, chunked") << false << login << chunked << tooLarge;
        HostileAnswer closed = loginZeros;
        closed.framing = Framing::closed;
        QTest::newRow("login: 64 MiB of zeros, ended by closing") << false << login << closed << tooLarge;
        QTest::newRow("login: gzip bomb")
            << false << login
            << HostileAnswer::whole(
                   Framing::chunked, gzip("{" + LoginFields + ",\"a\":\"" + QByteArray(16 << 20, '0') + "\"}"), "gzip")
            << tooLarge;
        // Just inside the limit, lists of one zero, whose tree takes some 40 times their text: under
        // 100 MB, so read (the login's own members decode).
        QTest::newRow("login: small lists up to the limit")
            << false << login
            << HostileAnswer::repeated(Framing::announced, "{" + LoginFields + R"(,"a":[)", "[0],", "[0]]}", login)
            << "ok";
        QTest::newRow("login: deep nesting")
            << false << login
            << HostileAnswer::whole(Framing::announced,
                   "{" + LoginFields + R"(,"a":)" + QByteArray(100, '[') + QByteArray(100, ']') + "}")
            << tooDeep;
        QTest::newRow("login: zeros up to the limit")
            << false << login
            << HostileAnswer::repeated(Framing::announced, "{" + LoginFields + R"(,"a":[)", "0,", "0]}", login) << "ok";

        // The download's shapes at a limit of 8 MiB rather than its 768, for the test's time.
        const qint64 download = qint64(8) << 20;
        const QByteArray vault = R"({"status":0,"vaultData":[)";
        QTest::newRow("download: zeros up to the limit")
            << true << download << HostileAnswer::repeated(Framing::announced, vault, "0,", "0]}", download)
            << tooCostly;
        QTest::newRow("download: zeros past the limit, chunked")
            << true << download << HostileAnswer::repeated(Framing::chunked, vault, "0,", "0]}", huge) << tooLarge;
        QTest::newRow("download: deep nesting up to the limit")
            << true << download << HostileAnswer::repeated(Framing::announced, vault, "[", "]}", download) << tooDeep;
        QTest::newRow("download: gzip bomb")
            << true << download
            << HostileAnswer::whole(Framing::chunked, gzip(vault + QByteArray(32 << 20, ' ') + "]}"), "gzip")
            << tooLarge;
        // A byte after the answer's end: the reader leaves the text to the tree, which refuses it
        // after escaping its marks (the peak of neither holds a copy of the whole answer: the bench's).
        const QString notJson = QStringLiteral("dataCorrupted: The given data was not valid JSON");
        QByteArray marked = R"({"status":0,"vaultData":[],"a":[)" + QByteArray("\"\xEF\xBB\xBF\",").repeated(20);
        marked.back() = ']';
        QTest::newRow("download: marks, blanks up to the limit and a byte")
            << true << download << HostileAnswer::repeated(Framing::announced, marked + "}", " ", "x", download)
            << notJson;
        QTest::newRow("download: blanks up to the limit and a byte")
            << true << download
            << HostileAnswer::repeated(Framing::announced, R"({"status":0,"vaultData":[]})", " ", "x", download)
            << notJson;
        // Announced as the limit and cut off there, or sent in chunks up to the limit without the
        // last one: the connection closes on a transfer that is no answer.
        HostileAnswer cut
            = HostileAnswer::whole(Framing::announced, vault + QByteArray(download - 1000 - vault.size(), ' '));
        cut.size = download;
        QTest::newRow("download: announced, cut off before the limit")
            << true << download << cut << "Connection closed";
        HostileAnswer chunksUnended = HostileAnswer::repeated(Framing::chunked, vault, " ", "", download);
        chunksUnended.unended = true;
        // Qt may take the connection's end for the answer's, or send the request again (and be
        // answered the same way), or, now and then, miss the connection's end once the whole
        // content was read and wait for the transfer to time out: either way what arrived is no
        // answer.
        QTest::newRow("download: chunks cut off at the limit")
            << true << download << chunksUnended
            << "Connection closed|dataCorrupted: The given data was not valid JSON|The answer is too large.|"
               "Request Timeout";
        HostileAnswer unended = HostileAnswer::repeated(Framing::closed, vault, " ", "", download);
        QTest::newRow("download: ended by closing at the limit")
            << true << download << unended << "dataCorrupted: The given data was not valid JSON";
    }
    void hostileAnswersEndInAnErrorAtTheLimit()
    {
        QFETCH(bool, download);
        QFETCH(qint64, limit);
        QFETCH(HostileAnswer, hostile);
        QFETCH(QString, expected);
        const std::optional<qint64> readBefore = bytesReadByThisProcess();
        const std::unique_ptr<StreamedAnswer> served = hostile.serve();
        const QStringList alternatives = expected.split(u'|');
        // A loaded machine may take seconds to stream megabytes in pieces, so a transfer may stay
        // quiet for long; a row that accepts a time-out waits for one only briefly.
        const bool timeOutAccepted = alternatives.contains(QStringLiteral("Request Timeout"));
        usePerformer(served->baseUrl(), timeOutAccepted ? std::chrono::seconds(3) : std::chrono::seconds(60));
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        QString failed;
        if (download) {
            const NetworkPath path = requestPath<GetAllVaultRequest>();
            QCOMPARE(path.answerSizeLimit, AnswerSizeLimit::vaultDownload);
            failed = failure(client.makeRequest<GetVaultResponse>(path.withAnswerSizeLimit(limit), HTTPMethod::post,
                std::nullopt, ExpectedError::of<SetupError>(), APICredential::basic, 1));
        } else {
            QCOMPARE(requestPath<LoginRequest>().answerSizeLimit, limit);
            failed = failure(send(LoginRequest { u"ann@example.com"_qs, u"secret"_qs }, client));
        }
        QVERIFY2(std::any_of(alternatives.cbegin(), alternatives.cend(),
                     [&failed](const QString& alternative) { return failed.startsWith(alternative); }),
            qPrintable(failed));
        // Nothing was read past the limit (and the reply's buffer or two).
        if (readBefore) {
            const qint64 read = *bytesReadByThisProcess() - *readBefore;
            QVERIFY2(read < limit + 4 * WebRequestPerformer::AnswerReadBufferSize, qPrintable(QString::number(read)));
        }
    }

    // The thread that awaits an answer is the window's, which the browser bridges share: an answer
    // larger than `LargestReadInPlace` is read on a worker thread, its envelope when it is no plain
    // success (a refusal read whole, a text that only a full parse can judge) as well as its record,
    // and a small one where it arrived.
    void largeAnswersAreReadOffTheAwaitingThread_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("inPlace");
        // (Written without a raw string: moc misreads one that ends in a quote.)
        const QByteArray padding = ",\"pad\":\"" + QByteArray(QMJSONDecoder::LargestReadInPlace, 'A') + '"';
        QTest::newRow("small success") << QByteArray(R"({"status":0})") << false << true;
        QTest::newRow("large success") << QByteArray(R"({"status":0)" + padding + "}") << false << false;
        // An escape in the key: no plain success to the scan, the envelope is parsed in full.
        QTest::newRow("large success the scan cannot judge")
            << QByteArray(R"({"\u0073tatus":0)" + padding + "}") << false << false;
        QTest::newRow("small refusal") << QByteArray(R"({"status":-5})") << true << true;
        QTest::newRow("large refusal") << QByteArray(R"({"status":-5)" + padding + "}") << true << false;
    }
    void largeAnswersAreReadOffTheAwaitingThread()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(bool, inPlace);
        ThreadNotedAnswer::readOn = nullptr;
        ThreadNotedError::readOn = nullptr;
        m_service->on("POST", "/api/2fa/check", Response::raw(200, body));
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        auto request = client.makeRequest<ThreadNotedAnswer>(
            Check, HTTPMethod::post, std::nullopt, ExpectedError::of<ThreadNotedError>(), APICredential::none, 1);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(ThreadNotedError, await(std::move(request)));
        } else {
            await(std::move(request));
        }
        QThread* const readOn = refused ? ThreadNotedError::readOn.load() : ThreadNotedAnswer::readOn.load();
        QVERIFY(readOn);
        QCOMPARE(readOn == QThread::currentThread(), inPlace);
    }

    // A little coded text may stand for the whole limit (a gzip bomb): a read inflates a part of it and
    // says that more is waiting, so that the thread that reads, the window's, takes its other events
    // between the parts; the content is whole once the reads went on until nothing was left.
    void codedContentIsInflatedAPartAtATime()
    {
        const QByteArray text(4 * AnswerContent::InflatedPerRead + 5, 'x');
        QByteArray sent = gzip(text);
        QBuffer device(&sent);
        QVERIFY(device.open(QIODevice::ReadOnly));
        AnswerContent content("gzip", sent.size(), 8 * AnswerContent::InflatedPerRead);
        int reads = 1;
        while (content.read(device)) {
            ++reads;
        }
        QCOMPARE(reads, 5);
        content.finish();
        QCOMPARE(content.fault(), AnswerContent::Fault::none);
        QCOMPARE(content.takeBody(), text);
    }

    void anAttemptEndsAtItsDeadlineAsATimeOut()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(0).delayedBy(3000));
        m_performer->setAttemptDeadline(std::chrono::milliseconds(200));
        QCOMPARE(outcome(post(Check)), QStringLiteral("The request timed out."));
    }

    void answeredRequestsLeaveNoTimerBehind()
    {
        // Qt keeps a free-standing single-shot timer as a child of the thread's event dispatcher until
        // it fires: ten minutes after the answer for a request's deadline.
        m_service->on("POST", "/api/2fa/check", Response::envelope(0));
        const auto pendingSingleShots = [] { return QAbstractEventDispatcher::instance()->children().size(); };
        const qsizetype before = pendingSingleShots();
        for (int n = 0; n < 5; ++n) {
            QCOMPARE(outcome(post(Check)), QStringLiteral("ok"));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pendingSingleShots(), before);
    }

    // An answer that announces more than the limit, sends a little and then waits is refused at its
    // header, not at the transfer's time-out.
    void anAnswerAnnouncedPastTheLimitIsRefusedAtItsHeader()
    {
        constexpr qint64 limit = 1 << 20;
        // The service holds the connection after its first kilobyte until the client hangs up or the
        // test ends.
        const auto released = std::make_shared<std::atomic<bool>>(false);
        const auto served
            = std::make_unique<StreamedAnswer>("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(2 * limit) + "\r\n\r\n",
                [released] {
                    return [released, given = false]() mutable {
                        if (!std::exchange(given, true)) {
                            return QByteArray(1024, ' ');
                        }
                        while (!released->load()) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }
                        return QByteArray();
                    };
                });
        const auto release = qScopeGuard([released] { released->store(true); });
        usePerformer(served->baseUrl(), std::chrono::seconds(600));
        QCOMPARE(outcome(post(Check.withAnswerSizeLimit(limit))), QStringLiteral("The answer is too large."));
    }

    // A chunked answer ends at its last chunk, as Qt reads it, whatever Content-Length it also gives:
    // the header neither refuses an answer within the limit nor sizes the room it is read into.
    void aChunkedAnswersLengthCountsForNothing_data()
    {
        QTest::addColumn<qint64>("announced");
        constexpr qint64 limit = 1 << 20;
        QTest::newRow("past the limit") << 2 * limit;
        QTest::newRow("short of the content") << qint64(10);
    }
    void aChunkedAnswersLengthCountsForNothing()
    {
        QFETCH(qint64, announced);
        constexpr qint64 limit = 1 << 20;
        const QByteArray body = "{\"status\":0,\"pad\":\"" + QByteArray(limit / 2, 'A') + "\"}";
        const auto served = std::make_unique<StreamedAnswer>(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nContent-Length: "
                + QByteArray::number(announced) + "\r\n\r\n",
            [body] {
                return [body, at = qsizetype(0), ended = false]() mutable -> QByteArray {
                    if (ended) {
                        return {};
                    }
                    const QByteArray piece = body.mid(at, 16 * 1024);
                    at += piece.size();
                    // The last chunk is empty, as a chunked answer ends.
                    ended = piece.isEmpty();
                    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
                };
            });
        usePerformer(served->baseUrl());
        // No body: the service reads the request's head only.
        QCOMPARE(await(post(Check.withAnswerSizeLimit(limit), std::nullopt)), body);
    }

    void slowAnswersTimeOutAndAreRetried()
    {
        // The time-out leaves a loaded machine room for the prompt answer; the slow ones take far longer.
        m_service->onSequence("POST", "/api/2fa/check",
            { Response::envelope(0).delayedBy(4000), Response::envelope(0).delayedBy(4000), Response::envelope(0) });
        usePerformer(m_service->baseUrl(), std::chrono::milliseconds(600));
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        const auto request = [&client](int retryCount) {
            return client.makeRequest(Check, HTTPMethod::post, std::nullopt, ExpectedError::of<SetupError>(),
                APICredential::none, retryCount);
        };
        QCOMPARE(outcome(request(0)), QStringLiteral("Request Timeout"));
        QCOMPARE(outcome(request(2)), QStringLiteral("ok"));
        QCOMPARE(m_service->requests().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestWebRequestPerformer)
#include "TestWebRequestPerformer.moc"
