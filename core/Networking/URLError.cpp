#include "core/Networking/URLError.h"

#include <QSslError>

namespace quillmar {

URLError::URLError(Code code, QString message)
    : CodedError(code, std::move(message))
{
}

QString URLError::errorTitle() const
{
    return QStringLiteral("Network Error");
}

namespace {

URLErrorCode certificateCode(const QList<QSslError>& sslErrors)
{
    for (const QSslError& sslError : sslErrors) {
        switch (sslError.error()) {
        case QSslError::CertificateExpired:
            return URLErrorCode::ServerCertificateHasBadDate;
        case QSslError::CertificateNotYetValid:
            return URLErrorCode::ServerCertificateNotYetValid;
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
            return URLErrorCode::ServerCertificateHasUnknownRoot;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
        case QSslError::HostNameMismatch:
            return URLErrorCode::ServerCertificateUntrusted;
        default:
            break;
        }
    }
    return URLErrorCode::SecureConnectionFailed;
}

} // namespace

URLError URLError::fromReply(QNetworkReply::NetworkError error, const QString& message,
    const QList<QSslError>& sslErrors, bool timedOut)
{
    if (timedOut) {
        return {Code::TimedOut, QStringLiteral("The request timed out.")};
    }
    switch (error) {
    case QNetworkReply::TimeoutError:
        return {Code::TimedOut, message};
    case QNetworkReply::SslHandshakeFailedError:
        return {certificateCode(sslErrors), message};
    case QNetworkReply::RemoteHostClosedError:
        return {Code::NetworkConnectionLost, message};
    case QNetworkReply::HostNotFoundError:
        return {Code::CannotFindHost, message};
    case QNetworkReply::ConnectionRefusedError:
        return {Code::CannotConnectToHost, message};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {Code::NotConnectedToInternet, message};
    default:
        return {Code::Unknown, message};
    }
}

} // namespace quillmar
