#pragma once

#include <optional>

#include <QList>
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
    // The same for the programs of one burst of connections checked together, one answer each in order.
    // A verifier whose answer rests on files it must read anew (the allow-list) reads them once here.
    virtual QList<std::optional<QString>> validatedBrowserNames(const QList<platform::ExecutableIdentity>& running)
    {
        QList<std::optional<QString>> names;
        names.reserve(running.size());
        for (const platform::ExecutableIdentity& program : running) {
            names.append(validatedBrowserName(program));
        }
        return names;
    }
};

} // namespace quillmar
