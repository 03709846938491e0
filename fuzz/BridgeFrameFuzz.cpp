// One frame of a browser extension on the encrypted bridge, read as the application reads it: the
// error envelope's first pass, the key exchange's recogniser, the request envelope with its sealed
// payload, the sealed value's JSON, opening under the connection's key, and the whole connection
// handler once it holds a key. Whatever
// the frame, the reader answers with one of our errors or a well-formed reply, and a reply opens.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/BridgeProtocol/AppAuthExchange.h"
#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketErrorResponse.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "base/Error.h"
#include "core/Crypto/GCMObject.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

const EncryptionKey2 FuzzSessionKey(AESKey(QByteArray(32, '\x5a')));
const QByteArray FuzzExchangeFrame
    = "{\"command\":\"app-auth-request\",\"data\":{\"version\":\"5.0.0\",\"publicKey\":\"k\",\"nonce\":\"n\"}}";
const QString FuzzExchangeReply = QStringLiteral("{\"status\":0}");

// The application's own exchange decides which frames are exchanges; only the exchange itself, which
// asks the web service for a nonce, is replaced by one that hands out the fixed key. A fuzzed frame that
// the recogniser takes is an exchange, as it would be in the application.
class FuzzExchange final : public AppAuthExchange {
public:
    bool recognises(const QByteArray& frame) const override { return m_real.recognises(frame); }
    QCoro::Task<Result> exchange(QByteArray, QString) override
    {
        co_return Result { FuzzExchangeReply, FuzzSessionKey };
    }

private:
    // Its services are used by the exchange only, never by the recogniser.
    AppAuthRequestHandler m_real { nullptr, nullptr, nullptr };
};

// Every command answers with what it was given, so the reply path sees the opened payload.
class FuzzEchoRouter final : public BrowserCommandRouter {
public:
    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand, const QString&) override
    {
        class Echo final : public WebSocketRequestHandler {
        public:
            QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override { co_return data; }
        };
        return std::make_unique<Echo>();
    }
};

struct HandlerOutcome {
    bool finished = false;
    bool failed = false;
    QStringList replies;
};

// Nothing in the stubs suspends, so the handler runs to its end inside this call.
QCoro::Task<> fuzzRunHandler(WebSocketHandler& handler, QString text, HandlerOutcome& outcome)
{
    try {
        auto handling = handler.handle(std::move(text));
        outcome.replies = co_await handling;
    } catch (const Error&) {
        outcome.failed = true;
    }
    outcome.finished = true;
}

void checkErrorEnvelope(const QString& frame)
{
    const WebSocketErrorResponse response
        = WebSocketErrorResponse::forFrame(WebSocketError(WebSocketErrorCode::unknownCommand), frame);
    const QJsonDocument written = QJsonDocument::fromJson(response.text().toUtf8());
    fuzz::require(written.isObject(), "the error envelope is a JSON object");
    const QJsonObject object = written.object();
    fuzz::require(object.value(u"status").toInt() == -61, "the error envelope carries its status");
    fuzz::require(object.value(u"data").toObject().value(u"status").toInt() == -61, "and again under data");
    fuzz::require(object.contains(u"command") == response.command.has_value(), "command only when read");
    fuzz::require(!response.senderId || response.command, "a senderId only with a command");
    // The frame is read as one record: a sender id of another type spoils the command too.
    const QJsonValue senderId = QJsonDocument::fromJson(frame.toUtf8()).object().value(u"senderId");
    if (!senderId.isUndefined() && !senderId.isNull() && !senderId.isString()) {
        fuzz::require(!response.command, "no command beside a sender id that is not text");
    }
}

// The recogniser takes exactly the frames that the exchange can read: an object whose "command" is the
// exchange's and whose "data" holds the three texts. The handler sends those to the exchange, never to
// the command table.
void checkExchangeRecogniser(const QByteArray& frame)
{
    const bool recognised = AppAuthRequestHandler(nullptr, nullptr, nullptr).recognises(frame);
    const std::optional<AppAuthRequestHandler::Request> request = AppAuthRequestHandler::Request::fromFrame(frame);
    fuzz::require(recognised == request.has_value(), "recognised exactly when the request reads");
    if (!recognised) {
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(frame).object();
    fuzz::require(object.value(u"command").toString() == AppAuthRequestHandler::Command, "an exchange command");
    const QJsonObject data = object.value(u"data").toObject();
    fuzz::require(data.value(u"version").toString() == request->version
            && data.value(u"publicKey").toString() == request->publicKey
            && data.value(u"nonce").toString() == request->nonce,
        "the request holds the frame's three texts");
}

void checkEnvelope(const QByteArray& frame)
{
    std::optional<WebSocketHandler::Request> request;
    try {
        request = WebSocketHandler::Request::fromJson(frame);
    } catch (const Error&) {
        return;
    }
    fuzz::require(!request->commandText.isEmpty(), "a read request names its command");
    if (!request->data) {
        return;
    }
    const GCMObject<QByteArray> reread = GCMObject<QByteArray>::fromJson(request->data->toJson());
    fuzz::require(reread == *request->data, "a sealed payload, written and read back, is the same");
    try {
        (void)decrypt(FuzzSessionKey, *request->data);
    } catch (const Error&) {
        // A payload sealed under another key, or none at all, is refused with our error.
    }
}

void checkSealedValue(const QByteArray& frame)
{
    const QJsonDocument document = QJsonDocument::fromJson(frame);
    if (!document.isObject()) {
        return;
    }
    std::optional<GCMObject<QByteArray>> sealed;
    try {
        sealed = GCMObject<QByteArray>::fromJson(document.object());
    } catch (const Error&) {
        return;
    }
    try {
        (void)decrypt(FuzzSessionKey, *sealed);
    } catch (const Error&) {
    }
}

// Sealing any bytes under any nonce length opens to the same bytes.
void checkSealAndOpen(const QByteArray& input)
{
    const qsizetype nonceLength = input.isEmpty() ? 12 : 1 + quint8(input[0]) % 32;
    const Nonce nonce(input.left(nonceLength).leftJustified(nonceLength, '\0'));
    const GCMObject<QByteArray> sealed = encrypt(FuzzSessionKey, input, nonce);
    fuzz::require(decrypt(FuzzSessionKey, sealed) == input, "what is sealed opens to the same bytes");
}

void checkHandler(const QString& frame)
{
    WebSocketHandler handler(
        QStringLiteral("fuzz"), 50000, std::make_shared<FuzzExchange>(), std::make_shared<FuzzEchoRouter>());
    HandlerOutcome exchanged;
    auto exchanging = fuzzRunHandler(handler, QString::fromUtf8(FuzzExchangeFrame), exchanged);
    fuzz::require(exchanged.finished && handler.encryptionKey(), "the exchange gives the key");

    HandlerOutcome outcome;
    auto handling = fuzzRunHandler(handler, frame, outcome);
    fuzz::require(outcome.finished, "the handler ends without waiting");
    if (outcome.failed) {
        return;
    }
    if (AppAuthRequestHandler(nullptr, nullptr, nullptr).recognises(frame.toUtf8())) {
        fuzz::require(outcome.replies == QStringList { FuzzExchangeReply }, "an exchange frame gets the exchange");
        return;
    }
    fuzz::require(outcome.replies.size() == 1, "one reply to an answered request");
    const QJsonObject reply = QJsonDocument::fromJson(outcome.replies.first().toUtf8()).object();
    fuzz::require(reply.value(u"status").toInt(-1) == 0, "a reply succeeds");
    const GCMObject<QByteArray> sealed = GCMObject<QByteArray>::fromJson(reply.value(u"data").toObject());
    fuzz::require(sealed.nonce().rawValue().size() == WebSocketHandler::ReplyNonceLength, "a fresh 16-byte nonce");
    (void)decrypt(FuzzSessionKey, sealed); // throws, and so stops the run, when the reply does not open
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray frame = fuzz::bytes(data, size);
    const QString text = fuzz::text(data, size);
    checkErrorEnvelope(text);
    checkExchangeRecogniser(text.toUtf8());
    checkEnvelope(text.toUtf8());
    checkSealedValue(frame);
    checkSealAndOpen(frame);
    checkHandler(text);
    return 0;
}
