#include <QTest>

#include "app/Proximity/GeoFenceMonitor.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Proximity/RegionStateBox.h"
#include "base/LogStore.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Location/memory/MemoryLocationMonitor.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/LogLines.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using platform::RegionState;

namespace {

const QUuid HomeId = QUuid::fromString(u"6f1c2a3b-4d5e-4f60-8a7b-9c8d7e6f5a4b");
const QUuid OfficeId = QUuid::fromString(u"0a1b2c3d-4e5f-4061-9728-394a5b6c7d8e");

GeofenceRegion region(const QUuid& id, const QString& name)
{
    GeofenceRegion result;
    result.identifier = id;
    result.name = name;
    result.center = { 52.52, 13.405 };
    result.radius = 150;
    result.cityName = u"Berlin"_qs;
    return result;
}

// A monitor over a keychain, the in-memory location service and the shared flags, with every
// "geofenceDidUpdateRegion" it posts recorded as its number (-1 for an object that is not a state).
struct GeofenceFixture {
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<platform::MemorySettingsStore> suite = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::RecordingWidgetCenter> widgets = std::make_shared<platform::RecordingWidgetCenter>();
    std::shared_ptr<SharedSuiteFlags> flags = std::make_shared<SharedSuiteFlags>(suite, widgets);
    NotificationCenter center;
    QObject context;
    platform::MemoryLocationMonitor* manager = nullptr;
    std::unique_ptr<GeoFenceMonitor> monitor;
    QList<int> posted;
    ObservationToken observation;

    void save(const QByteArray& item) { keychain->putRaw(GeoFenceMonitorKeys::regionsItem.toString(), item); }
    void save(const QList<GeofenceRegion>& regions) { save(json::encodeToBytes(regions)); }

    GeoFenceMonitor& start()
    {
        auto location = std::make_unique<platform::MemoryLocationMonitor>();
        manager = location.get();
        monitor = std::make_unique<GeoFenceMonitor>(keychain, std::move(location), center, flags);
        observation = center.observe(
            GeoFenceMonitorKeys::didUpdateRegion.toString(), &context, [this](const Notification& notification) {
                const auto* box = qobject_cast<const RegionStateBox*>(notification.object.data());
                posted.append(box && notification.userInfo.isEmpty() ? box->value() : -1);
            });
        return *monitor;
    }
};

} // namespace

// The reduction of the region reports to one state (and to whether the computer is known to be
// away from every safe region), the notification after each report and the shared flag; reading the
// saved regions; the log lines.
class TestGeoFenceMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    // Reports are "<region>:<event>": the region "home" or "office" (by the identifier's upper-case
    // text), "home-lower" (its lower-case text) or "elsewhere" (no saved region); the event "enter",
    // "exit", or a determined state "inside", "outside", "unknown".
    void reportsReduceToOneStateAndEachIsPosted_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<RegionState>("overall");
        QTest::addColumn<QList<int>>("posted");
        QTest::addColumn<GeofenceStatus>("flag");
        QTest::addColumn<int>("widgetReloads");
        QTest::addColumn<bool>("outsideSafeRegions");

        QTest::newRow("no regions, no report")
            << 0 << QStringList() << RegionState::unknown << QList<int>() << GeofenceStatus::notSet << 0 << false;
        QTest::newRow("saved regions, no report yet")
            << 2 << QStringList() << RegionState::outside << QList<int>() << GeofenceStatus::notSet << 0 << false;
        QTest::newRow("one inside, one outside")
            << 2 << QStringList { "home:inside", "office:outside" } << RegionState::inside << QList<int> { 1, 1 }
            << GeofenceStatus::inside << 1 << false;
        QTest::newRow("left one, the other determined outside")
            << 2 << QStringList { "home:exit", "office:outside" } << RegionState::outside << QList<int> { 2, 2 }
            << GeofenceStatus::outside << 1 << true;
        QTest::newRow("left one, the other not reported") << 2 << QStringList { "home:exit" } << RegionState::outside
                                                          << QList<int> { 2 } << GeofenceStatus::outside << 1 << true;
        QTest::newRow("entered then left") << 1 << QStringList { "home:enter", "home:exit" } << RegionState::outside
                                           << QList<int> { 1, 2 } << GeofenceStatus::outside << 2 << true;
        QTest::newRow("inside, then determined unknown")
            << 1 << QStringList { "home:inside", "home:unknown" } << RegionState::outside << QList<int> { 1, 2 }
            << GeofenceStatus::outside << 2 << false;
        QTest::newRow("lower-case identifier matches nothing")
            << 1 << QStringList { "home-lower:enter" } << RegionState::outside << QList<int> { 2 }
            << GeofenceStatus::outside << 1 << false;
        QTest::newRow("report without saved regions") << 0 << QStringList { "elsewhere:enter" } << RegionState::unknown
                                                      << QList<int> { 0 } << GeofenceStatus::notSet << 0 << false;
    }
    void reportsReduceToOneStateAndEachIsPosted()
    {
        QFETCH(int, saved);
        QFETCH(QStringList, reports);
        QFETCH(RegionState, overall);
        QFETCH(QList<int>, posted);
        QFETCH(GeofenceStatus, flag);
        QFETCH(int, widgetReloads);

        GeofenceFixture fixture;
        const QList<GeofenceRegion> regions { region(HomeId, u"Home"_qs), region(OfficeId, u"Office"_qs) };
        if (saved > 0) {
            fixture.save(regions.first(saved));
        }
        GeoFenceMonitor& monitor = fixture.start();
        int changes = 0;
        connect(&monitor, &GeoFenceMonitor::monitoredRegionsChanged, this, [&changes] { ++changes; });

        const QHash<QString, QString> identifiers { { u"home"_qs, regions[0].identifierText() },
            { u"office"_qs, regions[1].identifierText() }, { u"home-lower"_qs, regions[0].identifierText().toLower() },
            { u"elsewhere"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() } };
        const QHash<QString, RegionState> states { { u"inside"_qs, RegionState::inside },
            { u"outside"_qs, RegionState::outside }, { u"unknown"_qs, RegionState::unknown } };
        for (const QString& report : reports) {
            const QString identifier = identifiers.value(report.section(u':', 0, 0));
            const QString event = report.section(u':', 1);
            if (event == u"enter") {
                fixture.manager->simulateEnter(identifier);
            } else if (event == u"exit") {
                fixture.manager->simulateExit(identifier);
            } else {
                fixture.manager->simulateState(identifier, states.value(event));
            }
        }

        QCOMPARE(monitor.regionState(), overall);
        QCOMPARE(changes, reports.size());
        QTRY_COMPARE(fixture.posted, posted);
        QCOMPARE(fixture.flags->isInSafeRegion(), flag);
        QCOMPARE(fixture.widgets->reloads().size(), widgetReloads);
        QTEST(monitor.isOutsideSafeRegions(), "outsideSafeRegions");
    }

    void aReportUpdatesTheMatchingRegionAndLogsIt()
    {
        GeofenceFixture fixture;
        fixture.save({ region(HomeId, u"Home"_qs), region(OfficeId, u"Office"_qs) });
        GeoFenceMonitor& monitor = fixture.start();
        fixture.manager->simulateEnter(region(OfficeId, {}).identifierText());

        QCOMPARE(monitor.monitoredRegions().at(0).state, RegionState::unknown);
        QCOMPARE(monitor.monitoredRegions().at(1).state, RegionState::inside);
        QCOMPARE(test::logLines(u"Tethering", LogLevel::Info),
            QStringList { u"Update state for region "_qs + region(OfficeId, {}).identifierText()
                + u" (<private>), state: Inside" });
    }

    // What the keychain item holds, and the regions read from it at construction.
    void savedRegionsAreReadOnce_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("cities");
        QTest::addColumn<int>("errorLines");

        const QByteArray home = R"({"latitude":52.5,"longitude":13.4,"radius":100,)"
                                R"("identifier":"6F1C2A3B-4D5E-4F60-8A7B-9C8D7E6F5A4B","name":"Home")";
        QTest::newRow("no item") << QByteArray() << QStringList() << QStringList() << 0;
        QTest::newRow("no city name") << "[" + home + "}]" << QStringList { "Home" } << QStringList { "" } << 0;
        QTest::newRow("city name null") << "[" + home + R"(,"cityName":null}])" << QStringList { "Home" }
                                        << QStringList { "" } << 0;
        QTest::newRow("city name") << "[" + home + R"(,"cityName":"Berlin"}])" << QStringList { "Home" }
                                   << QStringList { "Berlin" } << 0;
        QTest::newRow("lower-case identifier reads") << QByteArray(
            R"([{"latitude":1,"longitude":2,"radius":3,"identifier":"6f1c2a3b-4d5e-4f60-8a7b-9c8d7e6f5a4b","name":"Home"}])")
                                                     << QStringList { "Home" } << QStringList { "" } << 0;
        QTest::newRow("an element without a name is left out") << "[" + home
                + R"(},{"latitude":1,"longitude":2,"radius":3,"identifier":"0A1B2C3D-4E5F-4061-9728-394A5B6C7D8E"}])"
                                                               << QStringList { "Home" } << QStringList { "" } << 1;
        QTest::newRow("not JSON") << QByteArray("[{") << QStringList() << QStringList() << 1;
        QTest::newRow("not a list") << "{" + home.mid(1) + "}" << QStringList() << QStringList() << 1;
    }
    void savedRegionsAreReadOnce()
    {
        QFETCH(QByteArray, item);
        QFETCH(QStringList, names);
        QFETCH(QStringList, cities);
        QFETCH(int, errorLines);

        GeofenceFixture fixture;
        if (!item.isEmpty()) {
            fixture.save(item);
        }
        const GeoFenceMonitor& monitor = fixture.start();
        QStringList readNames;
        QStringList readCities;
        for (const GeofenceRegion& read : monitor.monitoredRegions()) {
            readNames << read.name;
            readCities << read.cityName.value_or(QString());
            QCOMPARE(read.state, RegionState::unknown);
            QCOMPARE(read.identifierText(), u"6F1C2A3B-4D5E-4F60-8A7B-9C8D7E6F5A4B"_qs);
        }
        QCOMPARE(readNames, names);
        QCOMPARE(readCities, cities);
        const int errors
            = test::logLines(u"Tethering", LogLevel::Error).size() + test::logLines(u"Generic", LogLevel::Error).size();
        QCOMPARE(errors, errorLines);
        // Read at construction only, never written.
        QCOMPARE(fixture.keychain->callCount(platform::MemoryKeychain::Call::Set), 0);
    }

    void aRegionRoundTripsThroughItsJson()
    {
        GeofenceRegion written = region(HomeId, u"Home"_qs);
        written.cityName.reset();
        const QJsonObject object = written.toJson();
        QVERIFY(object.value(u"cityName").isNull());
        QCOMPARE(object.value(u"identifier").toString(), u"6F1C2A3B-4D5E-4F60-8A7B-9C8D7E6F5A4B"_qs);
        QCOMPARE(GeofenceRegion::fromJson(object), written);
    }

    void failuresAndAuthorizationChangesAreOnlyLogged_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("not determined") << 0 << "Not determined";
        QTest::newRow("restricted") << 1 << "Restricted";
        QTest::newRow("denied") << 2 << "Denied";
        QTest::newRow("always") << 3 << "Authorized Always";
        QTest::newRow("when in use") << 4 << "Authorized When in Use";
        QTest::newRow("a later value") << 7 << "Unknown 7";
    }
    void failuresAndAuthorizationChangesAreOnlyLogged()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        GeofenceFixture fixture;
        fixture.save({ region(HomeId, u"Home"_qs) });
        GeoFenceMonitor& monitor = fixture.start();

        fixture.manager->setAuthorizationStatus(static_cast<platform::LocationAuthorization>(status));
        fixture.manager->simulateFailure(u"kCLErrorDomain error 0"_qs);

        QCOMPARE(test::logLines(u"Tethering", LogLevel::Info),
            QStringList { u"Location Manager did change authorization: "_qs + text });
        // The failure's text may name places: it stays out of the stored log.
        QCOMPARE(
            test::logLines(u"Tethering", LogLevel::Error), QStringList { u"Location manager did fail: <private>"_qs });
        QCOMPARE(monitor.monitoredRegions().at(0).state, RegionState::unknown);
        QVERIFY(test::settled(fixture.center));
        QVERIFY(fixture.posted.isEmpty());
        QCOMPARE(fixture.flags->isInSafeRegion(), GeofenceStatus::notSet);
    }
};

QTEST_GUILESS_MAIN(TestGeoFenceMonitor)
#include "TestGeoFenceMonitor.moc"
