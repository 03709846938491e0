#include "app/BridgeServers/PeerCheckQueue.h"

#include <QMutex>
#include <QPromise>
#include <QThreadPool>

#include "app/BridgeServers/PeerVerification.h"
#include "base/QMLogger.h"
#include "base/WorkerPool.h"

namespace quillmar {

struct PeerCheckQueue::State {
    struct Request {
        platform::SocketEndpoints endpoints;
        PeerVerification::Check kind;
        std::shared_ptr<QPromise<std::optional<platform::VerifiedPeer>>> promise;
    };

    std::shared_ptr<const PeerVerification> verification;
    std::shared_ptr<PortVerifierProtocol> verifier;
    QMutex mutex;
    QList<Request> waiting;
    bool passRunning = false;
};

PeerCheckQueue::PeerCheckQueue(
    std::shared_ptr<const PeerVerification> verification, std::shared_ptr<PortVerifierProtocol> verifier)
    : m_state(std::make_shared<State>())
{
    m_state->verification = std::move(verification);
    m_state->verifier = std::move(verifier);
}

PeerCheckQueue::~PeerCheckQueue() = default;

QFuture<std::optional<platform::VerifiedPeer>> PeerCheckQueue::check(
    const platform::SocketEndpoints& endpoints, PeerVerification::Check kind)
{
    auto promise = std::make_shared<QPromise<std::optional<platform::VerifiedPeer>>>();
    promise->start();
    QFuture<std::optional<platform::VerifiedPeer>> future = promise->future();
    bool startPass = false;
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->waiting.append({ endpoints, kind, std::move(promise) });
        startPass = !std::exchange(m_state->passRunning, true);
    }
    if (startPass) {
        workerPool().start([state = m_state] { drain(state); });
    }
    return future;
}

void PeerCheckQueue::drain(const std::shared_ptr<State>& state)
{
    for (;;) {
        QList<State::Request> pass;
        {
            const QMutexLocker lock(&state->mutex);
            if (state->waiting.isEmpty()) {
                state->passRunning = false;
                return;
            }
            pass.swap(state->waiting);
        }
        QList<platform::SocketEndpoints> connections;
        QList<PeerVerification::Check> kinds;
        for (const State::Request& request : std::as_const(pass)) {
            connections.append(request.endpoints);
            kinds.append(request.kind);
        }
        QList<std::optional<platform::VerifiedPeer>> peers;
        try {
            peers = state->verification->verifyAll(connections, *state->verifier, kinds);
        } catch (const std::exception& error) {
            // Fails closed: no connection of this pass is served.
            QMLogger::websocket().error(u"Peer check failed: %@", { LogArgument(error) });
        }
        for (qsizetype i = 0; i < pass.size(); ++i) {
            pass[i].promise->addResult(i < peers.size() ? peers[i] : std::nullopt);
            pass[i].promise->finish();
        }
    }
}

} // namespace quillmar
