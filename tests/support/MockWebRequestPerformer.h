#pragma once

#include "core/Networking/APIError.h"
#include "core/Networking/WebRequestPerforming.h"

namespace quillmar {

// A transport that never reaches the network: every request fails with `APIError` invalidRequest.
class MockWebRequestPerformer : public WebRequestPerforming {
public:
    QCoro::Task<QByteArray> makeRequest(
        NetworkPath, HTTPMethod, std::optional<QByteArray>, ExpectedError, APICredential) override
    {
        throw APIError(APIErrorCode::invalidRequest);
        co_return {};
    }
};

} // namespace quillmar
