#pragma once

namespace quillmar {

// Whether this computer has a usable network path. Read from any thread before every request.
class NetworkMonitoring {
public:
    virtual ~NetworkMonitoring() = default;

    virtual bool isConnected() const = 0;
};

} // namespace quillmar
