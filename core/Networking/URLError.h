#pragma once

#include <QNetworkReply>

#include "core/Foundation/Error.h"

namespace quillmar {

// The failure of a transfer itself (no answer, or no usable connection), as the transport reports
// it. Its code decides how the client and the screens read it.
enum class URLErrorCode {
    TimedOut,
    NotConnectedToInternet,
    NetworkConnectionLost,
    SecureConnectionFailed,
    ServerCertificateUntrusted,
    ServerCertificateHasBadDate,
    ServerCertificateHasUnknownRoot,
    ServerCertificateNotYetValid,
    CannotFindHost,
    CannotConnectToHost,
    Unknown,
};

class URLError : public CodedError<URLErrorCode> {
public:
    URLError(Code code, QString message);

    // The error for a failed reply, with the TLS errors it met (if any) choosing the certificate cases.
    static URLError fromReply(QNetworkReply::NetworkError error, const QString& message,
        const QList<QSslError>& sslErrors, bool timedOut);

    QString errorTitle() const override;
};

} // namespace quillmar
