#include <QTest>

#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkMonitor.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using quillmar::test::logLines;

namespace {

const QString Lost = QStringLiteral("Device is not connected to the internet");
const QString Regained = QStringLiteral("Device is connected to the internet");

} // namespace

class TestNetworkMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void countsAsConnectedUntilTheFirstReport()
    {
        const NetworkMonitor monitor(NetworkMonitor::Unstarted {});
        QVERIFY(monitor.isConnected());
    }

    void countsLocalAndSiteNetworksAsUsablePaths_data()
    {
        QTest::addColumn<QNetworkInformation::Reachability>("reachability");
        QTest::addColumn<std::optional<bool>>("satisfied");
        using R = QNetworkInformation::Reachability;
        QTest::newRow("online") << R::Online << std::optional(true);
        QTest::newRow("local network") << R::Local << std::optional(true);
        QTest::newRow("site network") << R::Site << std::optional(true);
        QTest::newRow("disconnected") << R::Disconnected << std::optional(false);
        QTest::newRow("unknown") << R::Unknown << std::optional<bool>();
    }
    void countsLocalAndSiteNetworksAsUsablePaths()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(std::optional<bool>, satisfied);
        QCOMPARE(NetworkMonitor::pathSatisfied(reachability), satisfied);
    }

    // Reports are path updates in order: 1 satisfied, 0 not. Only changes are logged, and the first
    // change to connected (normally the initial report) is silent.
    void logsOnlyChanges_data()
    {
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("starts online") << QList<int> { 1 } << true << QStringList {};
        QTest::newRow("online, lost, repeated") << QList<int> { 1, 0, 0 } << false << QStringList { Lost };
        QTest::newRow("online, lost, regained") << QList<int> { 1, 0, 1 } << true << QStringList { Lost, Regained };
        QTest::newRow("starts offline") << QList<int> { 0 } << false << QStringList {};
        QTest::newRow("offline, first connect silent, later logged")
            << QList<int> { 0, 1, 0, 1 } << true << QStringList { Lost, Regained };
    }
    void logsOnlyChanges()
    {
        QFETCH(QList<int>, reports);
        QFETCH(bool, connected);
        QFETCH(QStringList, lines);
        NetworkMonitor monitor(NetworkMonitor::Unstarted {});
        for (const int satisfied : reports) {
            monitor.applyPathUpdate(satisfied != 0);
        }
        QCOMPARE(monitor.isConnected(), connected);
        QCOMPARE(logLines(u"Networking"), lines);
    }
};

QTEST_GUILESS_MAIN(TestNetworkMonitor)
#include "TestNetworkMonitor.moc"
