#pragma once

#include "core/Networking/APIError.h"
#include "core/Networking/WebRequestPerforming.h"

namespace quillmar {

// A transport that records that it was asked and for which path, then fails like the mock transport.
// Meant for one request at a time.
class MockCheckNetworkRequestPerformer : public WebRequestPerforming {
public:
    explicit MockCheckNetworkRequestPerformer(std::optional<QString> path = std::nullopt)
        : m_path(std::move(path))
    {
    }

    bool isCalled() const { return m_isCalled; }
    // The path of the last request, or the one given at construction before any request.
    const std::optional<QString>& path() const { return m_path; }

    QCoro::Task<QByteArray> makeRequest(
        NetworkPath path, HTTPMethod, std::optional<QByteArray>, ExpectedError, APICredential) override
    {
        m_path = path.path;
        m_isCalled = true;
        throw APIError(APIErrorCode::invalidRequest);
        co_return {};
    }

private:
    bool m_isCalled = false;
    std::optional<QString> m_path;
};

} // namespace quillmar
