#pragma once

#include <optional>

#include <QByteArray>

#include "base/Error.h"
#include "core/Foundation/URLError.h"

namespace quillmar {

enum class WebRequestErrorCode {
    failedRequest,
    urlError,
    unknownResponse,
    invalidURL,
    requestTimeout,
    noInternetConnection
};

// Anything that went wrong with the transfer rather than inside the web service's answer.
class WebRequestError : public CodedError<WebRequestErrorCode> {
public:
    // An answer whose HTTP status is neither 200 nor 201; the body is kept for the caller, never shown.
    static WebRequestError failedRequest(int statusCode, QByteArray body);
    static WebRequestError urlError(URLError error);
    static WebRequestError unknownResponse(const QString& responseDescription);
    static WebRequestError invalidURL();
    static WebRequestError requestTimeout();
    static WebRequestError noInternetConnection();

    int statusCode() const { return m_statusCode; }
    const QByteArray& body() const { return m_body; }
    const std::optional<URLError>& transferError() const { return m_urlError; }

    QString errorTitle() const override;

private:
    WebRequestError(Code code, QString message);

    int m_statusCode = 0;
    QByteArray m_body;
    std::optional<URLError> m_urlError;
};

} // namespace quillmar
