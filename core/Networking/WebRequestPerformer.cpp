#include "core/Networking/WebRequestPerformer.h"

#include <chrono>
#include <cmath>
#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/URLError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/AnswerBody.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/AnswerStatus.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"

namespace quillmar {

namespace {

constexpr char JsonContentType[] = "application/json; charset=utf-8";

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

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

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_manager->sendCustomRequest(request, enumText(requestMethod).toLatin1(), requestData.value_or(QByteArray())));
    const auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [tooLarge, limit = m_answerSizeLimit, target = reply.get()](qint64 received, qint64 total) {
            if (!*tooLarge && (received > limit || total > limit)) {
                *tooLarge = true;
                target->abort();
            }
        });
    QTimer::singleShot(m_attemptDeadline, reply.get(), [target = reply.get()] { target->abort(); });
    co_await reply.get();

    if (*tooLarge) {
        QMLogger::network().error(u"Answer from %{public}s exceeds %ld bytes", { path.rawValue, m_answerSizeLimit });
        throw URLError(QNetworkReply::UnknownContentError, QStringLiteral("The answer is too large."));
    }
    // A transfer that failed fails the request whatever status line came before: an answer cut short
    // is not an answer, and a time-out is a time-out wherever it falls. Qt numbers the transfer
    // failures (connection, time-out, TLS, proxy) below its content and HTTP errors.
    const QNetworkReply::NetworkError transferError = reply->error();
    if (transferError != QNetworkReply::NoError && transferError < QNetworkReply::ContentAccessDenied) {
        // The manager cancels a transfer whose time-out ran out, and the deadline above cancels one
        // that ran too long; the size limit, the only other canceller, was handled before.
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
    const QByteArray body = readAnswerBody(*reply);
    if (statusCode != 200 && statusCode != 201) {
        // The body may hold what the request carried; only its size is public.
        QMLogger::network().error(u"Request failed with status %ld, %ld bytes: %{private}s",
            { statusCode, body.size(), QString::fromUtf8(body) });
        throw WebRequestError::failedRequest(statusCode, body);
    }
    if (!path.basePath) {
        validateRequest(body, path, expectedError);
    }
    co_return body;
}

void WebRequestPerformer::validateRequest(
    const QByteArray& body, const NetworkPath& path, const ExpectedError& expectedError)
{
    // A success is read off the text; the full parse is left to the answer's decoder.
    if (AnswerStatus::isPlainSuccess(body)) {
        return;
    }
    const auto envelope = json::decodeFromBytes<APIResponse>(body);
    if (envelope.status == 0) {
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
