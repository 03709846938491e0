#pragma once

#include <QNetworkReply>

#include "base/Error.h"

namespace quillmar {

// A failed transfer as the network layer reports it, coded by Qt's network error; a time-out is
// `QNetworkReply::TimeoutError`. Whatever its code, the banner calls it a network error.
class URLError : public CodedError<QNetworkReply::NetworkError> {
public:
    using CodedError::CodedError;

    QString errorTitle() const override { return QStringLiteral("Network Error"); }
};

} // namespace quillmar
