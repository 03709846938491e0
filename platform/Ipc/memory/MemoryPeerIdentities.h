#pragma once

#include <QHash>

#include "platform/Ipc/IpcPeerIdentity.h"

namespace quillmar::platform {

// Identities set by the test, per unique name.
class MemoryPeerIdentities : public IpcPeerIdentities {
public:
    void set(const QString& uniqueName, IpcPeerIdentity identity) { m_identities.insert(uniqueName, identity); }
    void remove(const QString& uniqueName) { m_identities.remove(uniqueName); }

    std::optional<IpcPeerIdentity> identityOf(const QString& uniqueName) const override
    {
        const auto found = m_identities.constFind(uniqueName);
        return found == m_identities.cend() ? std::nullopt : std::optional<IpcPeerIdentity>(*found);
    }

private:
    QHash<QString, IpcPeerIdentity> m_identities;
};

} // namespace quillmar::platform
