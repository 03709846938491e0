#pragma once

#include <exception>
#include <memory>

#include "core/Networking/ExpectedError.h"
#include "core/Networking/WebRequestPerforming.h"

namespace quillmar {

// A transport whose every request fails with one chosen web-service error.
class MockThrowingErrorPerformer : public WebRequestPerforming {
public:
    template <APIErrorType E>
    explicit MockThrowingErrorPerformer(E throwing)
        : m_error(std::make_shared<const E>(throwing))
        , m_thrown(std::make_exception_ptr(std::move(throwing)))
    {
    }

    // The kept copy of the error, as its own type through a cast.
    const Error& error() const { return *m_error; }

    QCoro::Task<QByteArray> makeRequest(
        NetworkPath, HTTPMethod, std::optional<QByteArray>, ExpectedError, APICredential) override
    {
        std::rethrow_exception(m_thrown);
        co_return {};
    }

private:
    std::shared_ptr<const Error> m_error;
    std::exception_ptr m_thrown;
};

} // namespace quillmar
