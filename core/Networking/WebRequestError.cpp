#include "core/Networking/WebRequestError.h"

namespace quillmar {

WebRequestError::WebRequestError(Code code, QString message)
    : CodedError(code, std::move(message))
{
}

WebRequestError WebRequestError::failedRequest(int statusCode, QByteArray body)
{
    WebRequestError error(Code::failedRequest, QStringLiteral("Request Failed: ") + QString::number(statusCode));
    error.m_statusCode = statusCode;
    error.m_body = std::move(body);
    return error;
}

namespace {

QString describe(const URLError& error)
{
    switch (error.code()) {
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("No Internet Connection");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Network connection was lost");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Request Timeout. Please try again");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the server could not be established. Please try again later.");
    default:
        break;
    }
    return QStringLiteral("An unexpected network error occured");
}

} // namespace

WebRequestError WebRequestError::urlError(URLError urlError)
{
    WebRequestError error(Code::urlError, describe(urlError));
    error.m_urlError = std::move(urlError);
    return error;
}

WebRequestError WebRequestError::unknownResponse(const QString& responseDescription)
{
    return { Code::unknownResponse, QStringLiteral("Unknown Response: ") + responseDescription };
}

WebRequestError WebRequestError::invalidURL()
{
    return { Code::invalidURL, QStringLiteral("Invalid Request URL") };
}

WebRequestError WebRequestError::requestTimeout()
{
    return { Code::requestTimeout, QStringLiteral("Request Timeout") };
}

WebRequestError WebRequestError::noInternetConnection()
{
    return { Code::noInternetConnection, QStringLiteral("No Internet Connection") };
}

QString WebRequestError::errorTitle() const
{
    return QStringLiteral("Network Error");
}

} // namespace quillmar
