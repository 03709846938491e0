#pragma once

#include "core/Networking/WebRequestPerforming.h"

namespace quillmar {

// A transport that answers every request, whatever it is, with the same bytes.
class MockReturningPerformer : public WebRequestPerforming {
public:
    explicit MockReturningPerformer(QByteArray returning)
        : m_returning(std::move(returning))
    {
    }

    const QByteArray& returning() const { return m_returning; }

    QCoro::Task<QByteArray> makeRequest(
        NetworkPath, HTTPMethod, std::optional<QByteArray>, ExpectedError, APICredential) override
    {
        // A copy: returning the member itself would let the coroutine move the stored bytes away.
        co_return QByteArray(m_returning);
    }

private:
    QByteArray m_returning;
};

} // namespace quillmar
