#pragma once

#include <memory>
#include <optional>

#include <QFuture>

#include "app/BridgeServers/PeerVerification.h"
#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/LocalWebSocket/VerifiedPeer.h"

namespace quillmar {

class PortVerifierProtocol;

// Runs the peer checks of connections that arrive close together as one pass over the process table.
// A check asked for while a pass runs waits for the next pass, which starts after it was asked for:
// every connection is judged on a reading of the system taken after it was accepted, exactly as if it
// had been checked alone, while a burst of connections costs a few passes instead of one each. The
// passes run one at a time on the program's worker pool; nothing of the queue lives on the caller's
// thread, so a check in flight finishes even when its server is gone.
class PeerCheckQueue {
public:
    PeerCheckQueue(
        std::shared_ptr<const PeerVerification> verification, std::shared_ptr<PortVerifierProtocol> verifier);
    ~PeerCheckQueue();

    QFuture<std::optional<platform::VerifiedPeer>> check(
        const platform::SocketEndpoints& endpoints, PeerVerification::Check kind = PeerVerification::Check::first);

private:
    struct State;
    static void drain(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};

} // namespace quillmar
