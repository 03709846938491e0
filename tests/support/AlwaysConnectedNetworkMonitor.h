#pragma once

#include "core/Networking/NetworkMonitoring.h"

namespace quillmar {

// A network monitor that reports the connectivity it was built with.
class AlwaysConnectedNetworkMonitor : public NetworkMonitoring {
public:
    explicit AlwaysConnectedNetworkMonitor(bool isConnected)
        : m_isConnected(isConnected)
    {
    }

    bool isConnected() const override { return m_isConnected; }

private:
    bool m_isConnected;
};

} // namespace quillmar
