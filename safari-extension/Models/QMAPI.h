#pragma once

#include <functional>
#include <optional>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillmar::safari {

// The extension's own small client of the web service: the nonce check of the application link and
// the website-exception downloads. Each call answers at most once, and not at all when no JSON
// answer arrives (a transport error, an empty or oversized body, text that is no JSON).
class QMAPI : public QObject {
    Q_OBJECT

public:
    // Status of a POST answer object without an integer "status" that an int holds.
    static constexpr int NoPostStatus = -695;
    // Status of a GET answer without a Boolean "status" or an integer one that an int holds.
    static constexpr int NoGetStatus = -696;
    static constexpr int TimeoutMs = 60'000;
    static constexpr qint64 MaxAnswerBytes = 1024 * 1024;

    // `API` is the service's base address followed by "/api/".
    explicit QMAPI(QString API, QObject* parent = nullptr);

    // The API address of a service base address (no trailing slash).
    static QString apiAddress(const QString& serviceBaseURL);

    void askAPI(const QString& endpoint, const QJsonObject& data, std::function<void(bool, int)> callback);
    void getRequest(const QString& endpoint, std::function<void(const QJsonValue&, int)> callback);

    const QString& API() const { return m_API; }

private:
    QNetworkReply* start(const QString& endpoint, bool post, const QJsonObject& data);
    // The body of a finished reply, or nothing after an error, without a body or over the limit.
    static std::optional<QByteArray> body(QNetworkReply* reply);
    // The body read as JSON, or nothing where `body` gives none or the text is no JSON (logged).
    static std::optional<QJsonDocument> document(QNetworkReply* reply);

    QString m_API;
    QNetworkAccessManager* m_network;
};

} // namespace quillmar::safari
