#pragma once

#include <memory>
#include <optional>

#include <QList>

#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/LocalWebSocket/VerifiedPeer.h"

namespace quillmar {

class PortVerifierProtocol;

namespace platform {
class PeerProcessResolver;
struct PeerSocketOwners;
} // namespace platform

// Finds the program behind a connection and asks the port's verifier about it. Each step fails
// closed and logs which step failed with the connection's four addresses and ports:
// 1. the peer is a loopback address;
// 2. the client end's socket belongs to our user (loopback is open to every local user, and no other
//    user's program may read this vault);
// 3. at least one of our user's processes holds that socket, the program of every one that does can
//    be read and was not replaced since it started, and none is traced or stopped (a program held
//    still at its exec would stand in for a browser without running a line of it);
// 4. every holder runs a program the verifier accepts (an updated, still running browser fails until
//    it restarts);
// 5. the name is the verifier's, the process the first holder.
// Processes of our user whose open files cannot be listed (agents and a browser's sandboxed helpers
// make themselves non-dumpable) are passed over: a connection's first check logs how many, and each is
// named at debug level for whoever turned that on. One of them may hold the
// socket unseen behind an allowed holder: on Linux our user's own programs are not kept out, only
// other users and programs that hold the connection openly.
// The verifier is asked about the programs of all the connections of one call at once.
// Blocking: it reads the process table. Run it off the GUI thread.
class PeerVerification {
public:
    // A connection is checked when it is accepted and again later; only its first check reports the
    // processes passed over, so that a connection costs the log one such line.
    enum class Check { first, again };

    explicit PeerVerification(std::shared_ptr<const platform::PeerProcessResolver> resolver);

    std::optional<platform::VerifiedPeer> verify(
        const platform::SocketEndpoints& endpoints, PortVerifierProtocol& verifier) const;
    // The same for several connections at once, on one reading of the process table; one answer per
    // connection, in order. `checks` tells which check each connection is at (first where it is short).
    QList<std::optional<platform::VerifiedPeer>> verifyAll(const QList<platform::SocketEndpoints>& connections,
        PortVerifierProtocol& verifier, const QList<Check>& checks = {}) const;

private:
    // One line for each connection at its first check about the processes whose open files could not be
    // looked into.
    static void logPassedOver(const QList<platform::SocketEndpoints>& connections,
        const QList<platform::PeerSocketOwners>& owners, const QList<Check>& checks);
    // Steps 2 and 3.
    bool readableHolders(const platform::SocketEndpoints& endpoints, const platform::PeerSocketOwners& owners) const;

    std::shared_ptr<const platform::PeerProcessResolver> m_resolver;
};

} // namespace quillmar
