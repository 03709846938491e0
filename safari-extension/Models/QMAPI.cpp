#include "safari-extension/Models/QMAPI.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "base/QMLogger.h"

namespace quillmar::safari {

static const QMLogger& apiLog()
{
    return QMLogger::network();
}

// The answer's status as a whole number that an int holds, or none. Converting a larger one would wrap
// it onto a status it is not: 2^32 onto 0, which is success.
static std::optional<int> wholeStatus(const QJsonValue& status)
{
    if (!status.isDouble()) {
        return std::nullopt;
    }
    const double number = status.toDouble();
    if (std::trunc(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return int(number);
}

QMAPI::QMAPI(QString API, QObject* parent)
    : QObject(parent)
    , m_API(std::move(API))
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setTransferTimeout(TimeoutMs);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QString QMAPI::apiAddress(const QString& serviceBaseURL)
{
    return serviceBaseURL + u"/api/";
}

QNetworkReply* QMAPI::start(const QString& endpoint, bool post, const QJsonObject& data)
{
    const QUrl url(m_API + endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        apiLog().error(u"askAPI url:%{public}@ isn't a valid URL", { QString(m_API + endpoint) });
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Accept", "application/json");
        reply = m_network->post(request, QJsonDocument(data).toJson(QJsonDocument::Indented));
    } else {
        apiLog().debug(u"API GetRequest URL: %{public}@ request: GET %{public}@", { url.toString(), url.path() });
        reply = m_network->get(request);
    }
    // An answer larger than any the service sends is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxAnswerBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    return reply;
}

std::optional<QByteArray> QMAPI::body(QNetworkReply* reply)
{
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is the service's answer about this user: private in the stored log.
    const auto trace = [reply, httpStatus](const QString& data) {
        apiLog().debug(u"API data:%{private}@, response:%{public}@ %{public}d, error: %{public}@",
            { data, reply->url().path(), httpStatus, reply->errorString() });
    };
    // An answer with an HTTP error status still carries the service's JSON; only a failed transfer
    // has none.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if ((reply->error() != QNetworkReply::NoError && !answered) || reply->property("tooLarge").toBool()) {
        trace(QStringLiteral("nil"));
        return std::nullopt;
    }
    const QByteArray data = reply->readAll();
    trace(QString::fromUtf8(data.left(1024)));
    if (data.isEmpty() || data.size() > MaxAnswerBytes) {
        return std::nullopt;
    }
    return data;
}

std::optional<QJsonDocument> QMAPI::document(QNetworkReply* reply)
{
    const std::optional<QByteArray> answer = body(reply);
    if (!answer) {
        return std::nullopt;
    }
    QJsonParseError error;
    QJsonDocument parsed = QJsonDocument::fromJson(*answer, &error);
    if (error.error != QJsonParseError::NoError) {
        apiLog().error(u"%{public}@", { error.errorString() });
        return std::nullopt;
    }
    return parsed;
}

void QMAPI::askAPI(const QString& endpoint, const QJsonObject& data, std::function<void(bool, int)> callback)
{
    QNetworkReply* reply = start(endpoint, true, data);
    if (!reply) {
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [reply, callback = std::move(callback)] {
        reply->deleteLater();
        const std::optional<QJsonDocument> document = QMAPI::document(reply);
        if (!document) {
            return;
        }
        if (!document->isObject()) {
            return;
        }
        const QJsonValue status = document->object().value(QStringLiteral("status"));
        // Success is the number 0 and nothing else.
        const bool success = status.isDouble() && status.toDouble() == 0;
        if (callback) {
            callback(success, wholeStatus(status).value_or(NoPostStatus));
        }
    });
}

void QMAPI::getRequest(const QString& endpoint, std::function<void(const QJsonValue&, int)> callback)
{
    QNetworkReply* reply = start(endpoint, false, {});
    if (!reply) {
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [reply, callback = std::move(callback)] {
        reply->deleteLater();
        const std::optional<QJsonDocument> document = QMAPI::document(reply);
        if (!document) {
            return;
        }
        const QJsonValue parsed = document->isObject() ? QJsonValue(document->object()) : QJsonValue(document->array());
        const QJsonValue status
            = document->isObject() ? document->object().value(QStringLiteral("status")) : QJsonValue();
        int code = NoGetStatus;
        if (status.isDouble()) {
            code = wholeStatus(status).value_or(NoGetStatus);
        } else if (status.isBool()) {
            code = status.toBool() ? 1 : 0;
        }
        if (callback) {
            callback(parsed, code);
        }
    });
}

} // namespace quillmar::safari
