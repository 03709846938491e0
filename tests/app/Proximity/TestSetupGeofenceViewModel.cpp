#include <QSignalSpy>
#include <QTest>

#include "app/Proximity/GeoFenceMonitor.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Proximity/SetupGeofenceViewModel.h"
#include "base/LogStore.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Location/memory/MemoryLocationMonitor.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using platform::LocationAuthorization;
using platform::LocationCoordinate;

namespace {

GeofenceRegion savedRegion(double latitude, double longitude)
{
    GeofenceRegion region;
    region.identifier = QUuid::createUuid();
    region.name = QStringLiteral("Home");
    region.center = { latitude, longitude };
    region.radius = 150;
    return region;
}

// A model over a monitor of `saved` regions and its own in-memory location service, with the
// service's first authorization report delivered.
struct SetupFixture {
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    NotificationCenter center;
    std::shared_ptr<GeoFenceMonitor> monitor;
    platform::MemoryLocationMonitor* manager = nullptr;
    std::unique_ptr<SetupGeofenceViewModel> model;

    explicit SetupFixture(const QList<GeofenceRegion>& saved)
    {
        if (!saved.isEmpty()) {
            keychain->putRaw(GeoFenceMonitorKeys::regionsItem.toString(), json::encodeToBytes(saved));
        }
        auto flags = std::make_shared<SharedSuiteFlags>(std::make_shared<platform::MemorySettingsStore>(u"g"_qs),
            std::make_shared<platform::RecordingWidgetCenter>());
        monitor = std::make_shared<GeoFenceMonitor>(
            keychain, std::make_unique<platform::MemoryLocationMonitor>(), center, flags);
        auto location = std::make_unique<platform::MemoryLocationMonitor>();
        manager = location.get();
        model = std::make_unique<SetupGeofenceViewModel>(monitor, std::move(location));
        QCoreApplication::processEvents();
    }
};

} // namespace

// The map model: where it starts, when it asks for the computer's position, and that it centres on it
// once.
class TestSetupGeofenceViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void startsOnTheFirstSavedRegion_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("no region") << 0 << 0.0 << 0.0;
        QTest::newRow("two regions") << 2 << 52.52 << 13.4;
    }
    void startsOnTheFirstSavedRegion()
    {
        QFETCH(int, saved);
        const QList<GeofenceRegion> regions { savedRegion(52.52, 13.4), savedRegion(48.85, 2.35) };
        SetupFixture fixture(regions.first(saved));
        const SetupGeofenceViewModel& model = *fixture.model;
        QTEST(model.mapRegion().center.latitude, "latitude");
        QTEST(model.mapRegion().center.longitude, "longitude");
        QCOMPARE(model.mapRegion().span, (MapRegion::Span { 0.01, 0.01 }));
        QCOMPARE(model.radius(), 100.0);
        QCOMPARE(model.name(), QString());
        QCOMPARE(model.annotations().size(), saved);
        QCOMPARE(model.annotations(), fixture.monitor->monitoredRegions());
        QCOMPARE(model.geofence(), fixture.monitor);
        QVERIFY(!model.selectedRegion());
        // The service's first report after set-up: not determined yet, so no position is asked for.
        QCOMPARE(test::logLines(u"Tethering", LogLevel::Error),
            QStringList { u"Location Manager did change authorization: Not determined"_qs });
        QVERIFY(!fixture.manager->isUpdatingLocation());
    }

    // After the authorization, one batch of positions (`batch` of them, the last at 40.0, -3.7).
    void centresOnceOnTheComputer_data()
    {
        QTest::addColumn<int>("authorization");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("batch");
        QTest::addColumn<bool>("updating");
        QTest::addColumn<bool>("moves");
        QTest::newRow("denied: no updates, the map stays") << 2 << false << 0 << false << false;
        QTest::newRow("restricted: no updates, the map stays") << 1 << false << 0 << false << false;
        QTest::newRow("when in use: centred on the last position") << 4 << false << 2 << true << true;
        QTest::newRow("always: centred on the last position") << 3 << false << 1 << true << true;
        QTest::newRow("a saved region selected: the map stays") << 3 << true << 2 << true << false;
        QTest::newRow("an empty batch: the map stays") << 4 << false << 0 << true << false;
    }
    void centresOnceOnTheComputer()
    {
        QFETCH(int, authorization);
        QFETCH(bool, selected);
        QFETCH(int, batch);
        QFETCH(bool, updating);
        QFETCH(bool, moves);
        const GeofenceRegion home = savedRegion(52.52, 13.4);
        SetupFixture fixture({ home });
        SetupGeofenceViewModel& model = *fixture.model;
        if (selected) {
            model.setSelectedRegion(home);
        }
        const MapRegion initial = model.mapRegion();
        const auto status = static_cast<LocationAuthorization>(authorization);

        fixture.manager->setAuthorizationStatus(status);
        QCOMPARE(model.authorizationStatus(), status);
        QCOMPARE(fixture.manager->isUpdatingLocation(), updating);
        if (updating) {
            const QList<LocationCoordinate> positions { { 41.0, -3.0 }, { 40.0, -3.7 } };
            fixture.manager->simulateLocations(positions.last(batch));
            QVERIFY(!fixture.manager->isUpdatingLocation());
            QCOMPARE(fixture.manager->locationStops(), 1);
        }

        MapRegion expected = initial;
        if (moves) {
            expected.center = { 40.0, -3.7 };
        }
        QCOMPARE(model.mapRegion(), expected);
        QCOMPARE(test::logLines(u"Tethering", LogLevel::Error).last(),
            u"Location Manager did change authorization: "_qs + enumText(status));
    }

    // What the map shows follows the model: each published value tells of a change once, and not of
    // a value set again unchanged.
    void publishedValuesTellTheirChanges()
    {
        SetupFixture fixture({ savedRegion(52.52, 13.4) });
        SetupGeofenceViewModel& model = *fixture.model;
        QSignalSpy regionSpy(&model, &SetupGeofenceViewModel::mapRegionChanged);
        QSignalSpy annotationsSpy(&model, &SetupGeofenceViewModel::annotationsChanged);
        QSignalSpy radiusSpy(&model, &SetupGeofenceViewModel::radiusChanged);
        QSignalSpy nameSpy(&model, &SetupGeofenceViewModel::nameChanged);

        MapRegion region = model.mapRegion();
        region.center = { 48.85, 2.35 };
        const QList<GeofenceRegion> annotations { savedRegion(48.85, 2.35), savedRegion(1, 2) };
        for (int round = 0; round < 2; ++round) {
            model.setMapRegion(region);
            model.setAnnotations(annotations);
            model.setRadius(250);
            model.setName(u"Office"_qs);
        }
        QCOMPARE(regionSpy.size(), 1);
        QCOMPARE(annotationsSpy.size(), 1);
        QCOMPARE(radiusSpy.size(), 1);
        QCOMPARE(nameSpy.size(), 1);
        QCOMPARE(model.mapRegion(), region);
        QCOMPARE(model.annotations(), annotations);
        QCOMPARE(model.radius(), 250.0);
        QCOMPARE(model.name(), u"Office"_qs);
    }

    void failuresAreOnlyLogged()
    {
        SetupFixture fixture({});
        fixture.manager->simulateFailure(u"kCLErrorDomain error 1"_qs);
        QCOMPARE(test::logLines(u"Tethering", LogLevel::Error).last(), u"Location manager did fail: <private>"_qs);
        QCOMPARE(fixture.model->authorizationStatus(), LocationAuthorization::notDetermined);
        QVERIFY(!fixture.manager->isUpdatingLocation());
    }
};

QTEST_GUILESS_MAIN(TestSetupGeofenceViewModel)
#include "TestSetupGeofenceViewModel.moc"
