#pragma once

#include <exception>

#include "core/Networking/ExpectedError.h"
#include "core/Networking/WebRequestPerforming.h"

namespace quillmar {

// A transport whose every request fails with one chosen web-service error.
class MockThrowingErrorPerformer : public WebRequestPerforming {
public:
    template <APIErrorType E>
    explicit MockThrowingErrorPerformer(E throwing)
        : m_error(std::make_exception_ptr(std::move(throwing)))
    {
    }

    QCoro::Task<QByteArray> makeRequest(
        NetworkPath, HTTPMethod, std::optional<QByteArray>, ExpectedError, APICredential) override
    {
        std::rethrow_exception(m_error);
        co_return {};
    }

private:
    std::exception_ptr m_error;
};

} // namespace quillmar
