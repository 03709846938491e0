#include "core/Networking/WebRequestPerformer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/OnWorker.h"
#include "core/Foundation/URLError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/AnswerBody.h"
#include "core/Networking/AnswerContent.h"
#include "core/Networking/AnswerShape.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/AnswerStatus.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"

namespace quillmar {

namespace {

constexpr char JsonContentType[] = "application/json; charset=utf-8";

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// The size `reply`'s answer announces, -1 when it announces none. A chunked answer's Content-Length
// counts for nothing: Qt reads such an answer to its last chunk, whatever the header says. Taken at its
// word, a length below the content made the answer's room too small, and the answer was copied into a
// larger one near its end, on the window's thread, while the first copy was still held; one above the
// limit refused an answer that never grew past it.
qint64 announcedSize(const QNetworkReply& reply)
{
    if (!reply.rawHeader("Transfer-Encoding").isEmpty()) {
        return -1;
    }
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// What has arrived of an answer; shared with the reply's handlers, which may outlive the request.
struct ReceivedAnswer {
    // Made when the first bytes arrive, when the answer's coding is known.
    std::unique_ptr<AnswerContent> content;
    bool announcedTooLarge = false;

    AnswerContent& contentOf(const QNetworkReply& reply, qint64 limit)
    {
        if (!content) {
            content = std::make_unique<AnswerContent>(reply.rawHeader("Content-Encoding"), announcedSize(reply), limit);
        }
        return *content;
    }
    bool tooLarge() const
    {
        return announcedTooLarge || (content && content->fault() == AnswerContent::Fault::tooLarge);
    }
    // A read left coded bytes to inflate, and was asked to go on after this thread's other events.
    bool resumeQueued = false;
};

// Takes what arrived of `reply`'s answer, a coded one only up to `AnswerContent::InflatedPerRead` of
// content; true when more is waiting to be inflated. A faulty answer cancels the transfer.
bool readArrived(ReceivedAnswer& answer, qint64 limit, QNetworkReply& reply)
{
    AnswerContent& content = answer.contentOf(reply, limit);
    const bool more = content.read(reply);
    if (content.fault() != AnswerContent::Fault::none && reply.isRunning()) {
        reply.abort();
    }
    return more;
}

// As `readArrived`, and goes on after this thread's other events until all that arrived is taken: a
// little coded text may inflate to the whole limit (a gzip bomb), which the window's thread would
// wait for in one piece.
void takeArrived(const std::shared_ptr<ReceivedAnswer>& answer, qint64 limit, QNetworkReply& reply)
{
    if (!readArrived(*answer, limit, reply) || answer->resumeQueued) {
        return;
    }
    answer->resumeQueued = true;
    QMetaObject::invokeMethod(
        &reply,
        [answer, limit, target = &reply] {
            answer->resumeQueued = false;
            takeArrived(answer, limit, *target);
        },
        Qt::QueuedConnection);
}

} // namespace

WebRequestPerformer::WebRequestPerformer()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
}

WebRequestPerformer::WebRequestPerformer(ServerConfiguration configuration)
    : m_configuration(std::move(configuration))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
}

WebRequestPerformer::~WebRequestPerformer() = default;

const ServerConfiguration& WebRequestPerformer::configuration() const
{
    return m_configuration ? *m_configuration : ServerConfiguration::process();
}

bool WebRequestPerformer::staysOnThisComputer(const NetworkPath& path) const
{
    return ServerConfiguration::isLoopbackAddress(path.basePath.value_or(configuration().baseURL));
}

QCoro::Task<QByteArray> WebRequestPerformer::makeRequest(NetworkPath path, HTTPMethod requestMethod,
    std::optional<QByteArray> requestData, ExpectedError expectedError, APICredential)
{
    // The base address and the path are joined as they stand; no slash is added or removed.
    const QString address = path.basePath.value_or(configuration().baseURL) + path.path;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !ServerConfiguration::isAllowedAddress(address)) {
        throw WebRequestError::invalidURL();
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(configuration().transferTimeout().count()));
    // A redirect would carry the body (credentials among it) to another host, or make another
    // host's answer count as ours: a 3xx fails like every other status that is not a success.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Content-Type", JsonContentType);
    request.setRawHeader("Accept", JsonContentType);
    // Qt's own decoding takes a body that is not what its coding says for garbage or for a whole
    // answer; asking for gzip ourselves makes Qt hand the body over as sent, for `AnswerContent`.
    request.setRawHeader("Accept-Encoding", "gzip");

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_manager->sendCustomRequest(request, enumText(requestMethod).toLatin1(), requestData.value_or(QByteArray())));
    // The answer is taken out of the reply as it arrives, and the reply holds little at a time: Qt
    // stops reading the connection while its buffer is full, so an answer that grows past the limit
    // is abandoned at the limit, before it fills memory, whether it announced its size or not.
    // Qt hands the size to its transfer only once that has started, and a request with a body starts
    // from the event loop: a size set before then is lost. Set it again right after the start, which
    // is queued ahead of this, and before any answer can arrive.
    reply->setReadBufferSize(AnswerReadBufferSize);
    QMetaObject::invokeMethod(
        reply.get(), [target = reply.get()] { target->setReadBufferSize(AnswerReadBufferSize); }, Qt::QueuedConnection);
    const auto answer = std::make_shared<ReceivedAnswer>();
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
        [answer, limit = path.answerSizeLimit, target = reply.get()] { takeArrived(answer, limit, *target); });
    // An answer that announces more than the limit is abandoned before it is read: at its header,
    // since one that sends a little and then waits would otherwise hold the request until the
    // transfer's time-out, and at the first progress where no header told it.
    const auto refuseAnnounced = [answer, limit = path.answerSizeLimit](QNetworkReply& from, qint64 total) {
        if (!answer->announcedTooLarge && total > limit) {
            answer->announcedTooLarge = true;
            from.abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
        [refuseAnnounced, target = reply.get()] { refuseAnnounced(*target, announcedSize(*target)); });
    // Qt's total is the Content-Length header's, a chunked answer's too.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [refuseAnnounced, target = reply.get()](qint64, qint64 total) {
            if (announcedSize(*target) >= 0) {
                refuseAnnounced(*target, total);
            }
        });
    // The deadline's timer goes with the reply. A free-standing single shot would stay registered for
    // the whole deadline after the answer came, one per request, and each one makes every later timer
    // of this thread slower to start and stop.
    auto* deadline = new QTimer(reply.get());
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply.get(), [target = reply.get()] { target->abort(); });
    deadline->start(m_attemptDeadline);
    co_await reply.get();
    // What is left, a part at a time.
    while (readArrived(*answer, path.answerSizeLimit, *reply)) {
        auto otherEvents = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await otherEvents;
    }

    if (answer->tooLarge()) {
        QMLogger::network().error(u"Answer from %{public}s exceeds %ld bytes", { path.rawValue, path.answerSizeLimit });
        throw URLError(QNetworkReply::UnknownContentError, QStringLiteral("The answer is too large."));
    }
    // Content that does not decode as its coding says failed in transfer, as a cut connection does,
    // whatever the status: what arrived is no answer, and no decoder ever sees it. A fault found
    // while reading cancelled the transfer; a stream that stopped short shows when the transfer ended.
    AnswerContent& content = answer->contentOf(*reply, path.answerSizeLimit);
    const auto throwIfUndecodable = [&content, &reply, &path] {
        if (content.fault() == AnswerContent::Fault::undecodable) {
            QMLogger::network().error(u"Answer from %{public}s does not decode as its coding %{public}s says",
                { path.rawValue, QString::fromLatin1(reply->rawHeader("Content-Encoding")) });
            throw URLError(
                QNetworkReply::ProtocolFailure, QStringLiteral("The answer's content could not be decoded."));
        }
    };
    throwIfUndecodable();
    // A transfer that failed fails the request whatever status line came before: an answer cut short
    // is not an answer, and a time-out is a time-out wherever it falls. Qt numbers the transfer
    // failures (connection, time-out, TLS, proxy) below its content and HTTP errors.
    const QNetworkReply::NetworkError transferError = reply->error();
    if (transferError != QNetworkReply::NoError && transferError < QNetworkReply::ContentAccessDenied) {
        // The manager cancels a transfer whose time-out ran out, and the deadline above cancels one
        // that ran too long; the size limit and the content's faults, the only other cancellers,
        // were handled before.
        if (transferError == QNetworkReply::OperationCanceledError) {
            throw URLError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
        }
        throw URLError(transferError, reply->errorString());
    }
    const QUrl answeredBy = reply->url();
    if (answeredBy.scheme() != url.scheme() || answeredBy.host() != url.host() || answeredBy.port() != url.port()) {
        throw WebRequestError::unknownResponse(url.toDisplayString());
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        throw WebRequestError::unknownResponse(url.toDisplayString());
    }

    const int statusCode = statusAttribute.toInt();
    content.finish();
    throwIfUndecodable();
    QByteArray body = content.takeBody();
    if (statusCode != 200 && statusCode != 201) {
        // The body may hold what the request carried; only its size is public. Its head is all the
        // line could show: a body up to the limit is not made text as a whole on this thread.
        QMLogger::network().error(u"Request failed with status %ld, %ld bytes: %{private}s",
            { statusCode, body.size(), QString::fromUtf8(body.first(std::min<qsizetype>(body.size(), 4096))) });
        throw WebRequestError::failedRequest(statusCode, body);
    }
    if (!path.basePath) {
        if (body.size() <= QMJSONDecoder::LargestReadInPlace) {
            validateRequest(body, path, expectedError);
        } else {
            // Reading a large answer's envelope may take a full parse (an answer that is no plain
            // success): on a worker thread, as its records' decoding is. The text goes there and back
            // without a copy, and is held only there meanwhile.
            auto validating = onWorker([text = std::move(body), path, expectedError]() mutable {
                validateRequest(text, path, expectedError);
                return std::exchange(text, QByteArray());
            });
            body = co_await validating;
        }
    }
    co_return body;
}

void WebRequestPerformer::validateRequest(QByteArray& body, const NetworkPath& path, const ExpectedError& expectedError)
{
    // A success is read off the text; the full parse is left to the answer's decoder.
    if (AnswerStatus::isPlainSuccess(body)) {
        return;
    }
    // The parse reads an escaped copy of a text with marks. Made from the text handed over, the copy
    // takes its place: held side by side with the tree, the two were one answer's size too many (a
    // download at its limit went past twice its limit and 100 MB). The escape reads as the mark does.
    // The shape is the text's as it came, as the answer's decoder takes it: an escape is longer than
    // its mark, which the tree holds as one character.
    const AnswerShape shape = AnswerShape::of(body);
    body = json::escapingByteOrderMarks(std::move(body));
    // Through the answers' decoder, which refuses an answer too costly to parse before parsing it.
    const auto envelope = QMJSONDecoder::decodeTree<APIResponse>(body, shape);
    if (envelope.status == 0) {
        // The answer's decoder reads a large text in place where it has room after it, and copies it
        // otherwise; the escaped copy is made without. Only the text is held by now.
        if (body.capacity() - body.size() < AnswerBodySlack) {
            reserveAnswerBody(body, body.size() + AnswerBodySlack);
        }
        return;
    }
    if (expectedError.isDecodable()) {
        expectedError.throwDecoded(body);
    }
    expectedError.throwIfKnown(envelope.status);
    if (const auto apiError = APIError::fromRawValue(envelope.status)) {
        QMLogger::network().error(u"API Error for %{public}s: %{public}@", { path.path, *apiError });
        throw *apiError;
    }
    throw UnexpectedAPIResponseError(envelope.status);
}

} // namespace quillmar
