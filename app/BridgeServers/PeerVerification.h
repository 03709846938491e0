#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QSet>

#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/LocalWebSocket/VerifiedPeer.h"

namespace quillmar {

class PortVerifierProtocol;

namespace platform {
class PeerProcessResolver;
struct PeerHiddenProcess;
struct PeerSocketOwners;
} // namespace platform

// Finds the program behind a connection and asks the port's verifier about it. Each step fails
// closed and logs which step failed with the connection's four addresses and ports:
// 1. the peer is a loopback address;
// 2. the client end's socket belongs to our user (loopback is open to every local user, and no other
//    user's program may read this vault);
// 3. at least one of our user's processes holds that socket, and every one that does is readable;
// 4. every holder runs a program the verifier accepts (an updated, still running browser fails until
//    it restarts);
// 5. every process of our user whose open files cannot be listed (it may hold the socket unseen) was
//    started, directly or further up, by a running program the verifier accepts: a browser's own
//    sandboxed helpers pass, any other such process fails every connection of the check;
// 6. the name is the verifier's, the process the first holder.
// The verifier is asked about the programs of all the connections of one call at once.
// Blocking: it reads the process table. Run it off the GUI thread.
class PeerVerification {
public:
    explicit PeerVerification(std::shared_ptr<const platform::PeerProcessResolver> resolver);

    std::optional<platform::VerifiedPeer> verify(
        const platform::SocketEndpoints& endpoints, PortVerifierProtocol& verifier) const;
    // The same for several connections at once, on one reading of the process table; one answer per
    // connection, in order.
    QList<std::optional<platform::VerifiedPeer>> verifyAll(
        const QList<platform::SocketEndpoints>& connections, PortVerifierProtocol& verifier) const;

private:
    // Steps 2 and 3: the socket is our user's and every holder's program can be read.
    bool readableHolders(const platform::SocketEndpoints& endpoints, const platform::PeerSocketOwners& owners) const;
    // Step 5: the pids of those of `hidden` whose parents reach a program the verifier accepts.
    static QSet<qint64> browserDescendants(
        const QList<platform::PeerHiddenProcess>& hidden, PortVerifierProtocol& verifier);

    std::shared_ptr<const platform::PeerProcessResolver> m_resolver;
};

} // namespace quillmar
