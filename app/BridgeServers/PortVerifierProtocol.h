#pragma once

#include <optional>

#include <QString>

#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar {

// One port's rules: which page origins may open a connection, and which local programs may hold one.
// Both are called off the server's thread and must be safe to call concurrently.
class PortVerifierProtocol {
public:
    virtual ~PortVerifierProtocol() = default;

    virtual bool isValid(const QString& origin) = 0;
    // The browser's name when `running` (the program of the peer's process) is accepted.
    virtual std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) = 0;
};

} // namespace quillmar
