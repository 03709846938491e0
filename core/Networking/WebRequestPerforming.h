#pragma once

#include <optional>

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include "core/Foundation/APICredential.h"
#include "core/Networking/ExpectedError.h"
#include "core/Networking/HTTPMethod.h"
#include "core/Networking/NetworkPath.h"

namespace quillmar {

// The transport under the networking client: sends one request and returns the body of a successful
// answer, or throws the transfer's `URLError`, a `WebRequestError`, a decoding error, or the error
// the answer's status envelope names.
class WebRequestPerforming {
public:
    virtual ~WebRequestPerforming() = default;

    virtual QCoro::Task<QByteArray> makeRequest(NetworkPath path, HTTPMethod requestMethod,
        std::optional<QByteArray> requestData, ExpectedError expectedError, APICredential apiCredential)
        = 0;

    // True when the request for `path` stays on this computer (its service is on a loopback
    // address), so that it needs no network at all.
    virtual bool staysOnThisComputer(const NetworkPath&) const { return false; }
};

} // namespace quillmar
