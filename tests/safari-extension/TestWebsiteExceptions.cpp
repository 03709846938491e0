#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/ExtensionSettingsKeys.h"
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMExceptions.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;
using namespace std::chrono_literals;
using quillmar::test::FakeWebService;
using Response = FakeWebService::Response;

namespace {

QJsonObject exceptionsParsed(const QString& subdomain, const QString& domain, const QString& tld)
{
    return { { "subdomain", subdomain }, { "domain", domain }, { "tld", tld } };
}

QJsonObject entry(int n)
{
    return { { "id", n } };
}

} // namespace

class TestWebsiteExceptions : public QObject {
    Q_OBJECT

    struct Fixture {
        test::ManualClock clock;
        platform::MemorySettingsStore defaults { "extension" };
        FakeWebService web;
        QMAPI api { QMAPI::apiAddress(web.baseUrl()) };
        double serviceTime = 5;
        QJsonValue list = QJsonObject { { "example.com", QJsonArray { entry(1) } } };
        int listStatus = 0;

        Fixture()
        {
            web.on("GET", "/api/website-exceptions/updated", [this](const FakeWebService::Request&) {
                return Response::json({ { "status", 0 }, { "data", serviceTime } });
            });
            web.on("GET", "/api/website-exceptions", [this](const FakeWebService::Request&) {
                return Response::json({ { "status", listStatus }, { "data", list } });
            });
        }
        int checks() const { return int(web.requestsTo("/api/website-exceptions/updated").size()); }
        int downloads() const { return int(web.requestsTo("/api/website-exceptions").size()); }
        // Waits until a request made now has been answered, and with it those made before.
        bool settle()
        {
            web.on("GET", "/api/marker", Response::envelope(0));
            bool marker = false;
            api.getRequest("marker", [&](const QJsonValue&, int) { marker = true; });
            return QTest::qWaitFor([&] { return marker; }, 5000);
        }
    };

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QJsonObject>("list");
        QTest::addColumn<QJsonObject>("url");
        QTest::addColumn<QJsonArray>("found");

        const QJsonObject both { { "example.com", QJsonArray { entry(1) } },
            { "*.example.com", QJsonArray { entry(2) } } };
        QTest::newRow("exact") << both << exceptionsParsed("", "example", "com") << QJsonArray { entry(1) };
        QTest::newRow("subdomain by wildcard")
            << both << exceptionsParsed("shop", "example", "com") << QJsonArray { entry(2) };
        QTest::newRow("deep subdomain") << both << exceptionsParsed("a.b", "example", "com") << QJsonArray { entry(2) };
        QJsonObject shop = both;
        shop.insert("shop.example.com", QJsonArray { entry(3) });
        QTest::newRow("own entry before wildcard")
            << shop << exceptionsParsed("shop", "example", "com") << QJsonArray { entry(3) };
        QJsonObject notList = both;
        notList.insert("shop.example.com", "text");
        QTest::newRow("member not a list") << notList << exceptionsParsed("shop", "example", "com") << QJsonArray {};
        QTest::newRow("no subdomain, no member") << QJsonObject { { "*.other.com", QJsonArray { entry(2) } } }
                                                 << exceptionsParsed("", "other", "com") << QJsonArray {};
        QTest::newRow("unlisted suffix keeps its dot") << QJsonObject { { "host.local", QJsonArray { entry(4) } } }
                                                       << exceptionsParsed("", "host", "local.") << QJsonArray {};
    }

    void search()
    {
        QFETCH(QJsonObject, list);
        QFETCH(QJsonObject, url);
        QFETCH(QJsonArray, found);
        Fixture f;
        QMExceptions exceptions(f.defaults, f.api, f.clock);
        exceptions.store(list, 1);
        QCOMPARE(exceptions.searchExceptions(url), found);
        QCOMPARE(exceptions.searchExceptions(std::nullopt), QJsonArray {});
    }

    void updates()
    {
        Fixture f;
        {
            QMExceptions exceptions(f.defaults, f.api, f.clock);
            exceptions.start();
            QTRY_COMPARE(exceptions.lastUpdated(), 5.0);
            QCOMPARE(exceptions.exceptions(), f.list);
            QCOMPARE(f.downloads(), 1);

            // An equal or an earlier time downloads nothing.
            f.clock.advance(std::chrono::milliseconds(QMExceptions::UpdateIntervalMs));
            QTRY_COMPARE(f.checks(), 2);
            f.serviceTime = 4;
            f.clock.advance(std::chrono::milliseconds(QMExceptions::UpdateIntervalMs));
            QTRY_COMPARE(f.checks(), 3);
            QVERIFY(f.settle());
            QCOMPARE(f.downloads(), 1);

            // A failed download keeps the list.
            f.serviceTime = 9;
            f.listStatus = -10;
            exceptions.checkForUpdate();
            QTRY_COMPARE(f.downloads(), 2);
            QVERIFY(f.settle());
            QCOMPARE(exceptions.lastUpdated(), 5.0);
            QCOMPARE(exceptions.exceptions(), f.list);
        }
        // After a restart the stored copy serves at once.
        f.web.clearRequests();
        f.serviceTime = 5;
        QMExceptions restarted(f.defaults, f.api, f.clock);
        restarted.start();
        QCOMPARE(restarted.lastUpdated(), 5.0);
        QCOMPARE(restarted.searchExceptions(exceptionsParsed("", "example", "com")), QJsonArray { entry(1) });
        QVERIFY(f.settle());
        QCOMPARE(f.downloads(), 0);
    }

    void brokenStoredCopy()
    {
        Fixture f;
        f.defaults.setValue(ExtensionSettingsKeys::exceptions, QStringLiteral("{not json"));
        f.defaults.setValue(ExtensionSettingsKeys::exceptionsLastUpdated, 8.0);
        QMExceptions exceptions(f.defaults, f.api, f.clock);
        exceptions.loadStored();
        QCOMPARE(exceptions.exceptions(), QJsonValue(QJsonObject {}));
        QCOMPARE(exceptions.lastUpdated(), 0.0);
        // So the first check downloads the list, though the service's time is below the stored one.
        exceptions.checkForUpdate();
        QTRY_COMPARE(exceptions.lastUpdated(), 5.0);
    }
};

QTEST_GUILESS_MAIN(TestWebsiteExceptions)
#include "TestWebsiteExceptions.moc"
