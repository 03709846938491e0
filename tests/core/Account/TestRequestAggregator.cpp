#include <QTest>

#include <qcoro/qcorosignal.h>

#include "base/LogStore.h"
#include "core/Account/RequestAggregator.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::logLines;

namespace {

// Holds every load back until the test opens it.
class Gate : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

struct LoadFailed : std::runtime_error {
    LoadFailed()
        : std::runtime_error("the service is down")
    {
    }
};

using Aggregator = RequestAggregator<int>;

} // namespace

class TestRequestAggregator : public QObject {
    Q_OBJECT

    Gate m_gate;
    int m_runs = 0;

    // A load that counts its runs and ends, with `value` or by failing, once the gate opens.
    Aggregator::Operation gated(std::optional<int> value)
    {
        return [this, value]() -> QCoro::Task<int> {
            ++m_runs;
            co_await qCoro(&m_gate, &Gate::opened);
            if (!value) {
                throw LoadFailed();
            }
            co_return *value;
        };
    }

    static Aggregator::Operation immediate(std::optional<int> value)
    {
        return [value]() -> QCoro::Task<int> {
            if (!value) {
                throw LoadFailed();
            }
            co_return *value;
        };
    }

private Q_SLOTS:
    void init()
    {
        m_runs = 0;
        LogStore::shared().clear();
    }

    void concurrentCallersShareOneLoad()
    {
        Aggregator aggregator;
        auto first = aggregator.load(gated(7));
        auto second = aggregator.load(gated(8));
        auto third = aggregator.load(gated(9));
        QVERIFY(std::holds_alternative<Aggregator::InProgress>(aggregator.loadingState()));
        Q_EMIT m_gate.opened();
        QCOMPARE(await(std::move(first)), 7);
        QCOMPARE(await(std::move(second)), 7);
        QCOMPARE(await(std::move(third)), 7);
        QCOMPARE(m_runs, 1);
        QCOMPARE(std::get<Aggregator::Fetched>(aggregator.loadingState()).value, 7);

        QCOMPARE(await(aggregator.load(immediate(std::nullopt))), 7);
        aggregator.reset();
        QCOMPARE(await(aggregator.load(immediate(5))), 5);
    }

    void aFailedLoadReachesEveryWaiterAndIsForgotten()
    {
        Aggregator aggregator;
        auto first = aggregator.load(gated(std::nullopt));
        auto second = aggregator.load(gated(1));
        Q_EMIT m_gate.opened();
        QVERIFY_THROWS_EXCEPTION(LoadFailed, await(std::move(first)));
        QVERIFY_THROWS_EXCEPTION(LoadFailed, await(std::move(second)));
        QCOMPARE(m_runs, 1);
        QVERIFY(std::holds_alternative<Aggregator::Initial>(aggregator.loadingState()));
        QCOMPARE(logLines(u"Generic"), QStringList { "RequestAggregator: Failed to load <private>: <private>" });

        QCOMPARE(await(aggregator.load(immediate(3))), 3);
    }

    void aLoadRunningAtAResetDoesNotLandAfterIt_data()
    {
        QTest::addColumn<bool>("loadAgain");
        QTest::addColumn<bool>("staleLoadFails");
        QTest::newRow("stale value over a newer load") << true << false;
        QTest::newRow("stale failure over a newer load") << true << true;
        QTest::newRow("stale value over the reset itself") << false << false;
    }
    void aLoadRunningAtAResetDoesNotLandAfterIt()
    {
        QFETCH(bool, loadAgain);
        QFETCH(bool, staleLoadFails);
        Aggregator aggregator;
        auto before = aggregator.load(gated(staleLoadFails ? std::nullopt : std::optional<int>(1)));
        aggregator.reset();
        if (loadAgain) {
            QCOMPARE(await(aggregator.load(immediate(2))), 2);
        }
        Q_EMIT m_gate.opened();
        // Its own caller still gets what it waited for.
        if (staleLoadFails) {
            QVERIFY_THROWS_EXCEPTION(LoadFailed, await(std::move(before)));
        } else {
            QCOMPARE(await(std::move(before)), 1);
        }
        if (loadAgain) {
            QCOMPARE(std::get<Aggregator::Fetched>(aggregator.loadingState()).value, 2);
        } else {
            QVERIFY(std::holds_alternative<Aggregator::Initial>(aggregator.loadingState()));
        }
    }

    void aLoadOutlivesItsAggregator()
    {
        auto aggregator = std::make_unique<Aggregator>();
        auto waiting = aggregator->load(gated(4));
        aggregator.reset();
        Q_EMIT m_gate.opened();
        QCOMPARE(await(std::move(waiting)), 4);
    }
};

QTEST_GUILESS_MAIN(TestRequestAggregator)
#include "TestRequestAggregator.moc"
