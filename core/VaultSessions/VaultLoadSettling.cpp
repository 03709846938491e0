#include "core/VaultSessions/VaultLoadSettling.h"

namespace quillmar {

void VaultLoadSettling::reloadFailed(std::exception_ptr failure)
{
    --m_reloads;
    ++m_failedReloads;
    m_reloadFailure = std::move(failure);
}

void VaultLoadSettling::follow(bool writesRunning, bool ended)
{
    const bool running = !ended && (m_reloads > 0 || writesRunning);
    if (running && !m_settling) {
        m_settling.emplace();
        m_settling->start();
    } else if (!running && m_settling) {
        m_settling->finish();
        m_settling.reset();
    }
}

} // namespace quillmar
