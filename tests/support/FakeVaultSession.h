#pragma once

#include <exception>

#include <QList>

#include "core/Foundation/VaultSessionRequesting.h"

namespace quillmar::test {

// A user's vault session as the session manager keeps it: opens a session on first use, and when an
// operation fails because the session expired, opens a new one and runs the operation once more.
// Records the sessions it opened; opening can be made to fail.
class FakeVaultSession : public VaultSessionRequesting {
public:
    QCoro::Task<> makeRequest(Operation operation) override;

    void failOpening(std::exception_ptr error) { m_openingError = std::move(error); }
    const QList<SessionId>& openedSessions() const { return m_opened; }

private:
    SessionId open();

    std::optional<SessionId> m_current;
    QList<SessionId> m_opened;
    std::exception_ptr m_openingError;
};

} // namespace quillmar::test
