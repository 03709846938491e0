#include <QTest>

#include "BuildConfig.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/DeviceInfo.h"

using namespace quillmar;

using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

class TestDeviceAndBuildInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void computerName_data()
    {
        QTest::addColumn<QString>("machineInfo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted pretty name") << "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's Laptop\"\n"
                                            << "Ada's Laptop";
        QTest::newRow("unquoted") << "PRETTY_HOSTNAME=Studio"
                                  << "Studio";
        QTest::newRow("escaped quote") << "PRETTY_HOSTNAME=\"The \\\"Big\\\" One\""
                                       << "The \"Big\" One";
        QTest::newRow("single quotes") << "PRETTY_HOSTNAME='Desk \\ 2'"
                                       << "Desk \\ 2";
        QTest::newRow("empty pretty name") << "PRETTY_HOSTNAME=\"\""
                                           << "host-17";
        QTest::newRow("no pretty name") << "DEPLOYMENT=production\n"
                                        << "host-17";
        QTest::newRow("no file") << ""
                                 << "host-17";
    }
    void computerName()
    {
        QFETCH(QString, machineInfo);
        QFETCH(QString, expected);
        QCOMPARE(DeviceInfo::nameFrom(machineInfo, QStringLiteral("host-17")), expected);
    }

    void laptopDetection_data()
    {
        QTest::addColumn<QString>("chassisType");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("laptop");
        QTest::newRow("notebook chassis") << "10"
                                          << "Latitude 7420" << true;
        QTest::newRow("convertible chassis") << "31"
                                             << "" << true;
        QTest::newRow("desktop chassis") << "3"
                                         << "OptiPlex 7090" << false;
        QTest::newRow("chassis wins over model") << "3"
                                                 << "MacBookPro11,1" << false;
        QTest::newRow("no chassis, model says macbook") << ""
                                                        << "MACBOOKAIR7,2" << true;
        QTest::newRow("no chassis, other model") << ""
                                                 << "iMac20,1" << false;
        QTest::newRow("nothing readable") << ""
                                          << "" << false;
    }
    void laptopDetection()
    {
        QFETCH(QString, chassisType);
        QFETCH(QString, model);
        QFETCH(bool, laptop);
        QCOMPARE(DeviceInfo::isLaptopFrom(chassisType, model), laptop);
    }

    void thisMachine()
    {
        QVERIFY(!DeviceInfo::name().isEmpty());
        QCOMPARE(DeviceInfo::deviceIconName(),
            DeviceInfo::isLaptop() ? QStringLiteral("laptopcomputer") : QStringLiteral("desktopcomputer"));
        QCOMPARE(DeviceInfo::userInterfaceIdiom(), DeviceInfo::Idiom::mac);
    }

    void versionText_data()
    {
        QTest::addColumn<OptionalText>("shortVersion");
        QTest::addColumn<OptionalText>("bundleVersion");
        QTest::addColumn<OptionalText>("gitSha1");
        QTest::addColumn<QString>("expected");
        const OptionalText none;
        QTest::newRow("with revision") << OptionalText(u"3.2.1"_qs) << OptionalText(u"456"_qs)
                                       << OptionalText(u"abc"_qs) << "3.2.1  build 456 (abc)";
        QTest::newRow("without revision")
            << OptionalText(u"3.2.1"_qs) << OptionalText(u"456"_qs) << none << "3.2.1 (456)";
        QTest::newRow("no bundle version") << OptionalText(u"3.2.1"_qs) << none << OptionalText(u"abc"_qs) << "Unknown";
        QTest::newRow("no short version") << none << OptionalText(u"456"_qs) << none << "Unknown";
    }
    void versionText()
    {
        QFETCH(OptionalText, shortVersion);
        QFETCH(OptionalText, bundleVersion);
        QFETCH(OptionalText, gitSha1);
        QFETCH(QString, expected);
        QCOMPARE(BuildInfo::versionText(shortVersion, bundleVersion, gitSha1), expected);
    }

    void thisBuild()
    {
        // The browser bridge reports the short version, not the bundle version.
        QCOMPARE(BuildInfo::bundleVersion(), OptionalText(QStringLiteral(QUILLMAR_SHORT_VERSION)));
        QVERIFY(BuildInfo::version().startsWith(QStringLiteral(QUILLMAR_SHORT_VERSION)));
        QCOMPARE(BuildInfo::config(), BuildInfo::BuildConfig::release);
        QVERIFY(BuildInfo::isRelease(BuildInfo::config()));
        QVERIFY(!BuildInfo::detailLogging(BuildInfo::config()));
    }
};

QTEST_GUILESS_MAIN(TestDeviceAndBuildInfo)
#include "TestDeviceAndBuildInfo.moc"
