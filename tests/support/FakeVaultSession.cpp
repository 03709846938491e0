#include "tests/support/FakeVaultSession.h"

#include "core/Networking/SetupError.h"

namespace quillmar::test {

VaultSessionRequesting::SessionId FakeVaultSession::open()
{
    if (m_openingError) {
        std::rethrow_exception(m_openingError);
    }
    m_current = SessionId();
    m_opened.append(*m_current);
    return *m_current;
}

QCoro::Task<> FakeVaultSession::makeRequest(Operation operation)
{
    const SessionId first = m_current ? *m_current : open();
    bool expired = false;
    try {
        co_await operation(first);
    } catch (const SetupError& error) {
        if (error.code() != SetupErrorCode::userNotLoggedIn) {
            throw;
        }
        expired = true;
    }
    if (expired) {
        co_await operation(open());
    }
}

} // namespace quillmar::test
