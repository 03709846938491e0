// The peak memory of answers a hostile or broken web service may send, each received and decoded in a
// fresh process through the real transport and the request's own record, against the goal of every
// request: receiving and decoding the largest answer it accepts takes at most twice its answer size
// limit and 100 MB more (2 x limit + 100 MB), and the request ends in an error (or, for the rows
// marked so, a success) rather than a stall. Each row also holds the thread that awaits the answer (the
// window's, which the browser bridges share) to a goal: its longest stall, the longest its event loop
// went without a turn while the request ran, is at most 250 ms.
// For each row this program serves the answer itself, from a loopback socket, generating it as it goes,
// and runs a child process (itself again, with --row) that makes the request and prints its figures:
// the resident size before the request, the peak (VmHWM), the time the request took and the awaiting
// thread's longest stall (from a timer that turns its event loop every 5 ms). "peak" is the
// whole process's, Qt's start-up included (some 40 to 55 MB before any request); "growth", the peak
// less the size before the request, is what the request took, and what the goal is held against.
// --calibrate prints, for the costliest shapes, the memory Qt's tree of 8 MiB of each takes against
// `QMJSONDecoder::treeCost`, which must stay above it.
//
// The shapes, at the request's real limit:
//   a login (one record, 1 MiB):       zeros past the limit announced, chunked and ended by closing; a gzip
//                                      bomb; small and nested lists, zeros and deep nesting up to the limit
//   a vault status (a list, 12 MiB):    zeros and small objects with snake-case keys up to the limit;
//                                      100,000 changes as the service sends them
//   a group's items (16 MiB):          small lists up to the limit; items as the service sends them
//   an item's users (a list, 12 MiB):  9 MiB of strings opening with U+FEFF
//   the vault's download (768 MiB):    zeros, deep nesting, one value and small items up to the limit;
//                                      elements the reader leaves to the tree; blanks up to the limit
//                                      and a byte after the answer's end, after strings opening with
//                                      U+FEFF or alone (the tree reads and refuses them); zeros past
//                                      the limit; a gzip bomb; an answer cut off at the limit; a
//                                      failed status with a body at the limit
//
//   AnswerMemoryBench [--only ROW,...]       every row, or those named (see --list)
//   AnswerMemoryBench --list                 the rows' names

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <zlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonValue>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "core/Account/AuthenticationRecords.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/AnswerShape.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/NetworkMonitoring.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/WebRequestError.h"
#include "core/Networking/WebRequestPerformer.h"
#include "core/VaultWeb/GroupRequests.h"
#include "core/VaultWeb/VaultRequests.h"
#include "core/VaultWeb/VaultWebMessages.h"
#include "tests/support/RepeatedContent.h"

using namespace quillmar;

namespace {

constexpr qint64 MiB = qint64(1) << 20;

enum class Endpoint { login, vaultStatus, groupItems, objectUsers, download };

// The longest the awaiting thread may go without a turn of its event loop.
constexpr double StallGoalMs = 250;
enum class Framing { announced, chunked, closed };

qint64 limitOf(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::login:
        return requestAnswerSizeLimit<LoginRequest>();
    case Endpoint::vaultStatus:
        return requestAnswerSizeLimit<VaultStatusRequest>();
    case Endpoint::groupItems:
        return requestAnswerSizeLimit<InitiateVaultShareToNewGroupUserRequest>();
    case Endpoint::objectUsers:
        return requestAnswerSizeLimit<GetVaultObjectUsersRequest>();
    case Endpoint::download:
        return requestAnswerSizeLimit<GetAllVaultRequest>();
    }
    return 0;
}

// Content made as it is sent; a row with `gzipped` sends it gzip-coded as it goes.
using Content = test::RepeatedContent;

struct Row {
    const char* name;
    Endpoint endpoint;
    Framing framing;
    Content content;
    bool gzipped = false;
    // Sent only up to here, then the connection is closed (-1: whole).
    qint64 cutAt = -1;
    // The request is to succeed.
    bool succeeds = false;
    // The answer's HTTP status.
    int status = 200;
    // The sizes of a chunked answer's chunks, taken in turn (none: a chunk for each megabyte sent).
    QList<qint64> chunks = {};
    // A Content-Length a chunked answer also gives (-1: none), which counts for nothing.
    qint64 chunkedLength = -1;
};

// A base64 text of `size` characters.
QByteArray base64Text(qint64 size)
{
    return QByteArray(size, 'A');
}

QList<Row> rows()
{
    const QByteArray loginFields = R"("status":0,"email":"ann@example.com","name":"Ann",)"
                                   R"("loginId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b",)"
                                   R"("userId":"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b")";
    const qint64 login = limitOf(Endpoint::login);
    const qint64 status = limitOf(Endpoint::vaultStatus);
    const qint64 items = limitOf(Endpoint::groupItems);
    const qint64 download = limitOf(Endpoint::download);
    const QByteArray loginZeros = "{" + loginFields + R"(,"a":[)";
    const QByteArray vault = R"({"status":0,"vaultData":[)";
    const QByteArray user = R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"ann@example.com",)"
                            R"("name":"Ann","permission":2147483647})";
    // An item as the service sends one, with `payload` characters of base64 for its sealed payload.
    const auto item = [&user](qint64 payload) -> QByteArray {
        return R"({"credId":"c2d3e4f5-a6b7-4c8d-9e0f-112233445566","users":[)" + user
            + R"(],"objKey":{"aes":{"encryptedData":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",)"
              R"("nonce":"AAAAAAAAAAAAAAAA"},"rsa":""},"encryptedData":{"encryptedData":")"
            + base64Text(payload) + R"(","nonce":"AAAAAAAAAAAAAAAA"}})";
    };
    // An item as the service writes one, absent values as null, of `size` bytes (`size` is at least
    // some 430): the most structure a download of that size holds, and so the most index its parser
    // takes.
    const auto serviceItem = [&user](qint64 size) -> QByteArray {
        const QByteArray head = R"({"credId":"c2d3e4f5-a6b7-4c8d-9e0f-112233445566","users":[)" + user
            + R"(],"objKey":{"aes":{"encryptedData":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",)"
              R"("nonce":"AAAAAAAAAAAAAAAA","extraAuthenticatedData":null},"rsa":""},"encryptedData":{)"
              R"("encryptedData":")";
        const QByteArray tail = R"(","nonce":"AAAAAAAAAAAAAAAA","extraAuthenticatedData":null}})";
        const qint64 payload = std::max<qint64>(size - head.size() - tail.size(), 0) / 4 * 4;
        return head + base64Text(payload) + tail;
    };
    const QByteArray change = R"({"credId":"c2d3e4f5-a6b7-4c8d-9e0f-112233445566","changeType":0,)"
                              R"("changedAt":1700000000000})";
    const QByteArray state = R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b",)"
                             R"("sessionId":"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","appCanSendEmails":false,)"
                             R"("keyStates":[],"groupShareRequests":[],"changedCreds":[)";
    const qint64 changes = 100'000;
    const qint64 statusSize
        = QByteArray(R"({"status":0,"vaultStates":[)").size() + state.size() + changes * (change.size() + 1) - 1 + 4;
    const QByteArray oneValuePrefix = vault + item(0).chopped(QByteArray(R"(","nonce":"AAAAAAAAAAAAAAAA"}})").size());
    const QByteArray oneValueSuffix = R"(","nonce":"AAAAAAAAAAAAAAAA"}}]})";
    // The size of a download of whole items `one` that fills its limit.
    const auto filling = [&vault, download](const QByteArray& one) {
        const qint64 each = one.size() + 1;
        return qint64(vault.size()) + (download - vault.size() - 2) / each * each - 1 + 2;
    };
    const QByteArray smallItem = serviceItem(512);
    QByteArray marked = R"({"status":0,"vaultData":[],"a":[)" + QByteArray("\"\xEF\xBB\xBF\",").repeated(20);
    marked.back() = ']';
    marked += '}';
    // As many strings opening with U+FEFF as the tree's budget lets the tree decoder parse.
    QByteArray budgetMarked
        = R"({"status":0,"vaultData":[],"a":[)" + QByteArray("\"\xEF\xBB\xBF\",").repeated(1'690'000);
    budgetMarked.back() = ']';
    budgetMarked += '}';
    const qint64 itemsAtLimit = (items - 100) / (item(3000).size() + 1);
    const qint64 itemsSize
        = QByteArray(R"({"status":0,"vaultObjects":[)").size() + itemsAtLimit * (item(3000).size() + 1) - 1 + 2;

    return {
        { "login-zeros-past-limit-announced", Endpoint::login, Framing::announced,
            { loginZeros, "0,", "0]}", 64 * MiB } },
        { "login-zeros-past-limit-chunked", Endpoint::login, Framing::chunked, { loginZeros, "0,", "0]}", 64 * MiB } },
        { "login-zeros-past-limit-closed", Endpoint::login, Framing::closed, { loginZeros, "0,", "0]}", 64 * MiB } },
        { "login-gzip-bomb", Endpoint::login, Framing::chunked, { loginZeros, "0,", "0]}", 768 * MiB }, true },
        { "login-small-lists-at-limit", Endpoint::login, Framing::announced, { loginZeros, "[0],", "[0]]}", login },
            false, -1, true },
        { "login-nested-lists-at-limit", Endpoint::login, Framing::announced,
            { loginZeros, "[[0]],", "[[0]]]}", login }, false, -1, true },
        { "login-zeros-at-limit", Endpoint::login, Framing::announced, { loginZeros, "0,", "0]}", login }, false, -1,
            true },
        { "login-deep-nesting-at-limit", Endpoint::login, Framing::announced,
            { "{" + loginFields + R"(,"a":)", "[", "]}", login } },

        { "status-zeros-at-limit", Endpoint::vaultStatus, Framing::announced,
            { R"({"status":0,"vaultStates":[)", "0,", "0]}", status } },
        { "status-snake-objects-at-limit", Endpoint::vaultStatus, Framing::announced,
            { R"({"status":0,"vaultStates":[)", R"({"a_b":0},)", R"({"a_b":0}]})", status } },
        { "status-100000-changes", Endpoint::vaultStatus, Framing::announced,
            { R"({"status":0,"vaultStates":[)" + state, change + ",", change + "]}]}", statusSize }, false, -1, true },

        { "items-small-lists-at-limit", Endpoint::groupItems, Framing::announced,
            { R"({"status":0,"vaultObjects":[)", "[0],", "[0]]}", items } },
        { "items-of-3-KB-at-limit", Endpoint::groupItems, Framing::announced,
            { R"({"status":0,"vaultObjects":[)", item(3000) + ",", item(3000) + "]}", itemsSize }, false, -1, true },

        { "download-zeros-at-limit", Endpoint::download, Framing::announced, { vault, "0,", "0]}", download } },
        { "download-zeros-at-limit-chunked", Endpoint::download, Framing::chunked, { vault, "0,", "0]}", download } },
        { "download-deep-nesting-at-limit", Endpoint::download, Framing::announced, { vault, "[", "]}", download } },
        { "download-one-value-at-limit", Endpoint::download, Framing::announced,
            { oneValuePrefix, "A", oneValueSuffix,
                download - (download - oneValuePrefix.size() - oneValueSuffix.size()) % 4 },
            false, -1, true },
        // Items of 2 KB, and of half a kilobyte, the smallest a real vault's items are, as the service
        // writes them (the densest structure a vault's download has): both read, whatever their
        // number up to the limit.
        { "download-items-of-2-KB-at-limit", Endpoint::download, Framing::announced,
            { vault, item(1600) + ",", item(1600) + "]}", filling(item(1600)) }, false, -1, true },
        { "download-items-of-0.5-KB-at-limit", Endpoint::download, Framing::announced,
            { vault, smallItem + ",", smallItem + "]}", filling(smallItem) }, false, -1, true },
        { "download-items-of-0.5-KB-at-limit-chunked", Endpoint::download, Framing::chunked,
            { vault, smallItem + ",", smallItem + "]}", filling(smallItem) }, false, -1, true },
        // Small objects, denser than any item: refused unparsed.
        { "download-small-objects-at-limit", Endpoint::download, Framing::announced,
            { vault, R"({"a":0},)", R"({"a":0}]})", download } },
        { "download-tree-elements-at-limit", Endpoint::download, Framing::announced,
            { vault, R"({"x":")" + base64Text(200) + R"("},)", R"({"x":"AA"}]})", download } },
        { "download-marks-blanks-and-a-byte", Endpoint::download, Framing::announced, { marked, " ", "x", download } },
        { "download-marks-blanks-and-a-byte-chunked", Endpoint::download, Framing::chunked,
            { marked, " ", "x", download } },
        { "download-marks-blanks-and-a-byte-chunked-unevenly", Endpoint::download, Framing::chunked,
            { marked, " ", "x", download }, false, -1, false, 200, { 16384, 1000, 8199, 4093, 12000, 65536, 3 } },
        { "download-marks-blanks-and-a-byte-chunked-with-a-short-length", Endpoint::download, Framing::chunked,
            { marked, " ", "x", download }, false, -1, false, 200, { 16384 }, 100 * MiB },
        { "download-marks-to-the-tree-budget-blanks-and-a-byte", Endpoint::download, Framing::announced,
            { budgetMarked, " ", "x", download } },
        { "download-marks-to-the-tree-budget-blanks-and-a-byte-chunked", Endpoint::download, Framing::chunked,
            { budgetMarked, " ", "x", download }, false, -1, false, 200, { 16384 } },
        { "download-marks-blanks-and-a-byte-closed", Endpoint::download, Framing::closed,
            { marked, " ", "x", download } },
        { "download-blanks-and-a-byte", Endpoint::download, Framing::announced,
            { R"({"status":0,"vaultData":[]})", " ", "x", download } },
        { "download-zeros-past-limit-chunked", Endpoint::download, Framing::chunked,
            { vault, "0,", "0]}", 1024 * MiB } },
        { "download-gzip-bomb", Endpoint::download, Framing::chunked, { vault, "0,", "0]}", 4096 * MiB }, true },
        { "download-cut-off-at-limit-chunked", Endpoint::download, Framing::chunked,
            { vault, item(3000) + ",", item(3000) + "]}", download }, false, download - 4096 },
        { "download-cut-off-at-limit-announced", Endpoint::download, Framing::announced,
            { vault, item(3000) + ",", item(3000) + "]}", download }, false, download - 4096 },
        { "download-failed-status-at-limit", Endpoint::download, Framing::announced,
            { vault, item(3000) + ",", item(3000) + "]}", download }, false, -1, false, 500 },

        // An item's users are a list of records: strings fail them, but only once Qt's tree is made.
        { "users-marks-9-MiB", Endpoint::objectUsers, Framing::announced,
            { R"({"status":0,"users":[)", "\"\xEF\xBB\xBF\",", "\"\xEF\xBB\xBF\"]}", 9 * MiB } },
    };
}

// Sends the row's answer to the one request that comes, as fast as the client takes it.
void serve(std::promise<quint16>& port, const Row& row)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    port.set_value(server.serverPort());
    if (!server.waitForNewConnection(600'000)) {
        return;
    }
    const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    // One answer only: Qt sends a request again on a connection closed before its answer ended, and
    // that one is refused.
    server.close();
    QByteArray request;
    while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(600'000)) {
        request += socket->readAll();
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(row.status) + (row.status == 200 ? " OK" : " Failed")
        + "\r\nContent-Type: application/json\r\n";
    if (row.gzipped) {
        head += "Content-Encoding: gzip\r\n";
    }
    if (row.framing == Framing::announced) {
        head += "Content-Length: " + QByteArray::number(row.content.size) + "\r\n";
    } else if (row.framing == Framing::chunked) {
        head += "Transfer-Encoding: chunked\r\n";
        if (row.chunkedLength >= 0) {
            head += "Content-Length: " + QByteArray::number(row.chunkedLength) + "\r\n";
        }
    } else {
        head += "Connection: close\r\n";
    }
    socket->write(head + "\r\n");
    z_stream stream {};
    if (row.gzipped) {
        deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    }
    qsizetype nextChunk = 0;
    const auto send = [&socket, &row, &nextChunk](const QByteArray& bytes) {
        if (bytes.isEmpty()) {
            return true;
        }
        if (row.framing != Framing::chunked) {
            socket->write(bytes);
        } else if (row.chunks.isEmpty()) {
            socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        } else {
            QByteArray framed;
            framed.reserve(bytes.size() + bytes.size() / 4 + 64);
            for (qsizetype at = 0; at < bytes.size();) {
                const qsizetype size = std::min<qsizetype>(row.chunks.at(nextChunk), bytes.size() - at);
                nextChunk = (nextChunk + 1) % row.chunks.size();
                framed += QByteArray::number(size, 16) + "\r\n" + QByteArrayView(bytes).sliced(at, size) + "\r\n";
                at += size;
            }
            socket->write(framed);
        }
        while (socket->bytesToWrite() > 4 * MiB) {
            if (!socket->waitForBytesWritten(600'000)) {
                return false;
            }
        }
        return socket->state() == QAbstractSocket::ConnectedState;
    };
    const qint64 end = row.cutAt >= 0 ? row.cutAt : row.content.size;
    bool open = true;
    for (qint64 at = 0; open && at < end; at += MiB) {
        QByteArray piece = row.content.piece(at, std::min(MiB, end - at));
        if (row.gzipped) {
            QByteArray coded(int(MiB), Qt::Uninitialized);
            stream.next_in = reinterpret_cast<Bytef*>(piece.data());
            stream.avail_in = uInt(piece.size());
            const bool last = at + MiB >= end;
            QByteArray out;
            do {
                stream.next_out = reinterpret_cast<Bytef*>(coded.data());
                stream.avail_out = uInt(coded.size());
                deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
                out += coded.left(coded.size() - qsizetype(stream.avail_out));
            } while (stream.avail_out == 0);
            piece = out;
        }
        open = send(piece);
    }
    if (row.gzipped) {
        deflateEnd(&stream);
    }
    if (open && row.framing == Framing::chunked && row.cutAt < 0) {
        socket->write("0\r\n\r\n");
    }
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(600'000)) { }
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->waitForDisconnected(5000);
    }
}

// A field of /proc/self/status, in bytes.
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

class Connected final : public NetworkMonitoring {
public:
    bool isConnected() const override { return true; }
};

template <typename Answer> QCoro::Task<QString> outcome(QCoro::Task<Answer> task)
{
    try {
        co_await std::move(task);
        co_return QStringLiteral("ok");
    } catch (const WebRequestError& error) {
        co_return error.transferError() ? error.transferError()->userMessage() : error.userMessage();
    } catch (const Error& error) {
        co_return error.userMessage();
    }
}

// The shapes whose tree is measured against `QMJSONDecoder::treeCost` (--calibrate): a list of 8 MiB
// of each unit.
struct TreeShape {
    const char* name;
    QByteArray unit;
};

QList<TreeShape> treeShapes()
{
    return {
        { "zeros", "0," },
        { "short strings", R"("ABCDEFGHIJKLMNOP",)" },
        { "long strings", "\"" + QByteArray(1000, 'A') + "\"," },
        { "one-element lists", "[0]," },
        { "nested lists", "[[0]]," },
        { "objects", R"({"a":0},)" },
        { "snake-case objects", R"({"a_b":0},)" },
        { "changes", R"({"credId":"c2d3e4f5-a6b7-4c8d-9e0f-112233445566","changeType":0,"changedAt":1700000000000},)" },
        { "snake-case changes",
            R"({"cred_id":"c2d3e4f5-a6b7-4c8d-9e0f-112233445566","change_type":0,"changed_at":1700000000000},)" },
    };
}

// The child of --calibrate: the tree of one shape, its figures on one line.
int measureTree(const TreeShape& shape)
{
    QByteArray text = "[" + shape.unit.repeated(8 * MiB / shape.unit.size());
    text.back() = ']';
    const AnswerShape counted = AnswerShape::of(text);
    const qint64 before = statusBytes("VmRSS:");
    {
        const QJsonValue tree = json::parse(text);
        const QJsonValue converted
            = QMJSONDecoder::mayHoldSnakeCaseKey(text) ? json::convertKeysFromSnakeCase(tree) : tree;
        Q_UNUSED(converted);
    }
    std::printf("%lld %lld %lld\n", static_cast<long long>(text.size()),
        static_cast<long long>(statusBytes("VmHWM:") - before),
        static_cast<long long>(QMJSONDecoder::treeCost(counted)));
    return 0;
}

// The child: one request, its figures on one line.
int measure(const Row& row, quint16 port)
{
    const ServerConfiguration configuration { QStringLiteral("http://127.0.0.1:%1").arg(port),
        std::chrono::seconds(600), std::nullopt };
    NetworkingClient client(std::make_shared<WebRequestPerformer>(configuration), std::make_shared<Connected>());
    const qint64 before = statusBytes("VmRSS:");
    // The awaiting thread's turns, 5 ms apart while it is free: a longer gap is a stall, which the
    // window and the browser bridges would share.
    QElapsedTimer sinceTurn;
    qint64 longestStallNs = 0;
    const auto turn = [&sinceTurn, &longestStallNs] {
        longestStallNs = std::max(longestStallNs, sinceTurn.nsecsElapsed() - 5'000'000);
        sinceTurn.restart();
    };
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, turn);
    turns.start(5);
    sinceTurn.start();
    const auto started = std::chrono::steady_clock::now();
    QString result;
    const UserId user(*LowercaseUUID::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
    const VaultSessionId session(*LowercaseUUID::fromString(u"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
    const CollectiveId group(*LowercaseUUID::fromString(u"2b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
    switch (row.endpoint) {
    case Endpoint::login:
        result = QCoro::waitFor(outcome(send(LoginRequest { u"ann@example.com"_qs, u"secret"_qs }, client)));
        break;
    case Endpoint::vaultStatus:
        result = QCoro::waitFor(outcome(send(VaultStatusRequest { { session } }, client)));
        break;
    case Endpoint::groupItems:
        result = QCoro::waitFor(
            outcome(send(InitiateVaultShareToNewGroupUserRequest { session, user, group, user, true }, client)));
        break;
    case Endpoint::objectUsers:
        result = QCoro::waitFor(
            outcome(send(GetVaultObjectUsersRequest { user, session,
                             VaultObjectId(*LowercaseUUID::fromString(u"c2d3e4f5-a6b7-4c8d-9e0f-112233445566")) },
                client)));
        break;
    case Endpoint::download:
        result = QCoro::waitFor(outcome(send(GetAllVaultRequest { user, session }, client)));
        break;
    }
    turn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%lld %lld %.2f %.0f %s\n", static_cast<long long>(before),
        static_cast<long long>(statusBytes("VmHWM:")), seconds, double(longestStallNs) / 1e6,
        qPrintable(result.simplified()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QList<Row> all = rows();
    if (arguments.contains(u"--list"_qs)) {
        for (const Row& row : all) {
            std::printf("%s\n", row.name);
        }
        return 0;
    }
    if (const qsizetype at = arguments.indexOf(u"--tree"_qs); at >= 0 && at + 1 < arguments.size()) {
        return measureTree(treeShapes().at(arguments.at(at + 1).toInt()));
    }
    if (arguments.contains(u"--calibrate"_qs)) {
        std::printf("%-22s %9s %9s %9s %7s\n", "tree of 8 MiB of", "text MB", "tree MB", "cost MB", "ratio");
        const QList<TreeShape> shapes = treeShapes();
        for (int index = 0; index < shapes.size(); ++index) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(application.applicationFilePath(), { u"--tree"_qs, QString::number(index) });
            child.waitForFinished(-1);
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() < 3) {
                continue;
            }
            const double tree = figures.at(1).toDouble();
            const double cost = figures.at(2).toDouble();
            std::printf("%-22s %9.1f %9.1f %9.1f %7.2f\n", shapes.at(index).name, figures.at(0).toDouble() / 1e6,
                tree / 1e6, cost / 1e6, tree / cost);
        }
        return 0;
    }
    if (const qsizetype at = arguments.indexOf(u"--row"_qs); at >= 0 && at + 2 < arguments.size()) {
        for (const Row& row : all) {
            if (arguments.at(at + 1) == QLatin1String(row.name)) {
                return measure(row, quint16(arguments.at(at + 2).toUInt()));
            }
        }
        return 2;
    }
    QStringList only;
    if (const qsizetype at = arguments.indexOf(u"--only"_qs); at >= 0 && at + 1 < arguments.size()) {
        only = arguments.at(at + 1).split(u',');
    }
    std::printf("%-40s %9s %9s %9s %9s %7s %9s  %s\n", "row", "limit MB", "goal MB", "peak MB", "growth", "time s",
        "stall ms", "outcome");
    int failures = 0;
    for (const Row& row : all) {
        if (!only.isEmpty() && !only.contains(QLatin1String(row.name))) {
            continue;
        }
        std::promise<quint16> port;
        std::future<quint16> listening = port.get_future();
        std::thread serving([&port, &row] { serve(port, row); });
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(application.applicationFilePath(),
            { u"--row"_qs, QLatin1String(row.name), QString::number(listening.get()) });
        child.waitForFinished(-1);
        serving.join();
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        const qint64 limit = limitOf(row.endpoint);
        const double goal = double(2 * limit) / 1e6 + 100;
        if (figures.size() < 5) {
            std::printf("%-40s no figures (exit %d)\n", row.name, child.exitCode());
            ++failures;
            continue;
        }
        const double before = figures.at(0).toDouble() / 1e6;
        const double peak = figures.at(1).toDouble() / 1e6;
        const double stall = figures.at(3).toDouble();
        const QByteArray result = figures.mid(4).join(' ');
        const bool expected = row.succeeds == (result == "ok");
        const bool kept = peak - before <= goal;
        const bool live = stall <= StallGoalMs;
        failures += int(!expected || !kept || !live);
        std::printf("%-40s %9.0f %9.0f %9.0f %9.0f %7s %9.0f  %s%s%s%s\n", row.name, double(limit) / 1e6, goal, peak,
            peak - before, figures.at(2).constData(), stall, result.constData(), expected ? "" : "  [UNEXPECTED]",
            kept ? "" : "  [OVER GOAL]", live ? "" : "  [STALLED]");
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
