#pragma once

#include <exception>
#include <optional>

#include <QFuture>
#include <QPromise>

namespace quillmar {

// Whether a user's loaded items are settled: the reloads and bulk writes running, the promise their
// waiters wait on until the last of them ends, and the reloads that failed with the last one's error.
class VaultLoadSettling {
public:
    void reloadStarted() { ++m_reloads; }
    void reloadEnded() { --m_reloads; }
    void reloadFailed(std::exception_ptr failure);
    // Starts or finishes the promise as reloads and bulk writes begin and end; at the vault's end
    // (`ended`) whoever waits hears that the items never settle.
    void follow(bool writesRunning, bool ended);
    bool isSettling() const { return m_settling.has_value(); }
    // Finished when the reloads and bulk writes running now are done; only while `isSettling`.
    QFuture<void> settled() const { return m_settling->future(); }
    int failedReloads() const { return m_failedReloads; }
    std::exception_ptr lastFailure() const { return m_reloadFailure; }

private:
    // Reloads running, and those that failed so far with the last one's error.
    int m_reloads = 0;
    int m_failedReloads = 0;
    std::exception_ptr m_reloadFailure;
    // Started while a reload or a bulk write runs and finished when the last of them ends: what
    // `settledVaultObjectStore` waits for.
    std::optional<QPromise<void>> m_settling;
};

} // namespace quillmar
