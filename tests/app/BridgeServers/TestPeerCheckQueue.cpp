#include <QFuture>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include "app/BridgeServers/PeerCheckQueue.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "platform/PeerProcess/PeerProcessResolver.h"
#include "tests/support/HeldThreadPool.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

// Our user's program holds every client socket, its pid the client's port. The first pass waits until
// the test lets it go, so that the test can ask for more checks while a pass runs.
class HeldResolver final : public PeerProcessResolver {
public:
    QSemaphore entered;
    QSemaphore release;
    mutable QMutex mutex;
    mutable QList<qsizetype> passSizes;
    mutable bool failNext = false;

    PeerSocketOwners resolve(const SocketEndpoints& endpoints) const override { return resolveAll({ endpoints })[0]; }
    QList<PeerSocketOwners> resolveAll(const QList<SocketEndpoints>& connections) const override
    {
        const_cast<QSemaphore&>(entered).release();
        const_cast<QSemaphore&>(release).acquire();
        const QMutexLocker lock(&mutex);
        passSizes.append(connections.size());
        if (std::exchange(failNext, false)) {
            throw std::runtime_error("the process table went away");
        }
        QList<PeerSocketOwners> owners;
        for (const SocketEndpoints& endpoints : connections) {
            owners.append({ 1000, endpoints.peerPort,
                { PeerSocketHolder {
                    endpoints.peerPort, ExecutableIdentity { QStringLiteral("/b"), 1, 2 }, false } } });
        }
        return owners;
    }
    quint32 currentUid() const override { return 1000; }
};

class AnyProgram final : public PortVerifierProtocol {
public:
    bool isValid(const QString&) override { return true; }
    std::optional<QString> validatedBrowserName(const ExecutableIdentity&) override { return QStringLiteral("b"); }
};

SocketEndpoints queueClient(quint16 port)
{
    return { QHostAddress::LocalHost, 35727, QHostAddress::LocalHost, port };
}

} // namespace

class TestPeerCheckQueue : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<HeldResolver> m_resolver;
    std::unique_ptr<PeerCheckQueue> m_queue;

private Q_SLOTS:
    void init()
    {
        m_resolver = std::make_shared<HeldResolver>();
        m_queue = std::make_unique<PeerCheckQueue>(
            std::make_shared<PeerVerification>(m_resolver), std::make_shared<AnyProgram>());
    }

    // Checks asked for while a pass runs wait for the next one, which takes them all; each answer
    // is its own connection's.
    void checksDuringAPassShareTheNextPass()
    {
        QList<QFuture<std::optional<VerifiedPeer>>> checks { m_queue->check(queueClient(50000)) };
        m_resolver->entered.acquire();
        for (quint16 port = 50001; port <= 50009; ++port) {
            checks.append(m_queue->check(queueClient(port)));
        }
        m_resolver->release.release(2);
        for (qsizetype i = 0; i < checks.size(); ++i) {
            checks[i].waitForFinished();
            QVERIFY(checks[i].result());
            QCOMPARE(checks[i].result()->pid, qint64(50000 + i));
        }
        QCOMPARE(m_resolver->passSizes, (QList<qsizetype> { 1, 9 }));
    }

    // A pass that fails serves none of its connections; the next pass is unaffected.
    void aFailedPassServesNobody()
    {
        m_resolver->failNext = true;
        m_resolver->release.release(2);
        auto failed = m_queue->check(queueClient(50000));
        failed.waitForFinished();
        QVERIFY(!failed.result());
        auto next = m_queue->check(queueClient(50001));
        next.waitForFinished();
        QVERIFY(next.result());
    }

    // Reading the process table takes long where there are many processes: the passes leave Qt's own
    // thread pool alone, since a paint waits for the work it hands that pool.
    void checksRunWhileQtsThreadPoolIsTaken()
    {
        test::HeldThreadPool taken(*QThreadPool::globalInstance());
        m_resolver->release.release();
        auto check = m_queue->check(queueClient(50000));
        QTRY_VERIFY_WITH_TIMEOUT(check.isFinished(), 10000);
        QVERIFY(check.result());
    }

    // The queue may go before its checks end; they still finish.
    void checksOutliveTheQueue()
    {
        auto check = m_queue->check(queueClient(50000));
        m_resolver->entered.acquire();
        m_queue.reset();
        m_resolver->release.release();
        check.waitForFinished();
        QVERIFY(check.result());
    }
};

QTEST_GUILESS_MAIN(TestPeerCheckQueue)
#include "TestPeerCheckQueue.moc"
