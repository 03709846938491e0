#pragma once

#include <QList>

#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/PeerProcess/PeerSocketOwners.h"

namespace quillmar::platform {

// Finds who owns the client's end of a loopback connection to one of our servers. Blocking (it reads
// the process table): call it off the GUI thread. Safe to call from several threads at once.
class PeerProcessResolver {
public:
    virtual ~PeerProcessResolver() = default;

    // `endpoints` as our server sees them; the client's end is the socket whose local end is the peer.
    virtual PeerSocketOwners resolve(const SocketEndpoints& endpoints) const = 0;
    // The same for several connections, one answer per connection in order. A backend that reads the
    // system once for all of them overrides it; the answers are as of one moment after the call began.
    virtual QList<PeerSocketOwners> resolveAll(const QList<SocketEndpoints>& connections) const
    {
        QList<PeerSocketOwners> owners;
        for (const SocketEndpoints& endpoints : connections) {
            owners.append(resolve(endpoints));
        }
        return owners;
    }
    // The user this process runs as; only its processes can be served.
    virtual quint32 currentUid() const = 0;
};

} // namespace quillmar::platform
