#pragma once

#include <atomic>
#include <memory>

#include "core/Networking/NetworkMonitoring.h"

namespace quillmar {

class NetworkMonitor;

// The reachability monitor, started late: loading the system's reachability backend (a plugin and
// a system-bus connection) costs the start-up time before the first window shows. Until it is
// started the network counts as connected, exactly as the monitor itself counts it until its first
// report. It starts when the application asks (after the first paint) or at the first question
// asked on the main thread, so a request made before that still sees the real reachability.
class DeferredNetworkMonitor final : public NetworkMonitoring {
public:
    DeferredNetworkMonitor();
    ~DeferredNetworkMonitor() override;

    bool isConnected() const override;
    // Starts the monitor; on the main thread only, and only the first call does anything.
    void start() const;
    bool isStarted() const { return m_started.load(std::memory_order_acquire) != nullptr; }

private:
    mutable std::unique_ptr<NetworkMonitor> m_monitor;
    mutable std::atomic<NetworkMonitor*> m_started = nullptr;
};

} // namespace quillmar
