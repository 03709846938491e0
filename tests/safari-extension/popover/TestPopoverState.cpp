#include <QJsonObject>
#include <QTest>

#include "core/DesignKit/ColorName.h"
#include "safari-extension/popover/KeyPages.h"
#include "safari-extension/popover/PopoverStatus.h"

using namespace quillmar::safari;
using quillmar::contrastRatio;
using quillmar::MinimumMarkContrast;
using quillmar::MinimumTextContrast;

namespace {

QJsonObject message(const char* command, const QJsonValue& data = QJsonValue::Undefined)
{
    QJsonObject object { { "command", command } };
    if (!data.isUndefined()) {
        object.insert("data", data);
    }
    return object;
}

const QString AuthFailure = QStringLiteral("Quillmar for Safari could not\nbe authenticated: status ");

} // namespace

class TestPopoverState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusTable_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("image");

        QTest::newRow("connecting") << message("ws-initializing", "Authenticating...") << "Connecting, Please Wait..."
                                    << "" << true;
        QTest::newRow("application not running") << message("ws-error", QJsonObject { { "nativeAppInstalled", true } })
                                                 << "Cannot Connect to\nQuillmar for macOS"
                                                 << "Make sure Quillmar for macOS is running" << false;
        QTest::newRow("application missing") << message("ws-error") << "Quillmar for macOS Required"
                                             << "Download and install Quillmar for macOS\nin order to use Quillmar "
                                                "Extension for Safari"
                                             << false;
        QTest::newRow("no key") << message("ws-auth-error", -41) << "No Quillmar Paired"
                                << "Pair an Quillmar in Quillmar for macOS to use Quillmar Extension for Safari"
                                << false;
        QTest::newRow("-51") << message("ws-auth-error", -51) << "Authentication Error"
                             << AuthFailure + "-51 UNAUTHENTICATED_PAIRING" << false;
        QTest::newRow("-83 as text") << message("ws-auth-error", "-83") << "Authentication Error"
                                     << AuthFailure + "-83 NO_NONCE" << false;
        QTest::newRow("unnamed -5") << message("ws-auth-error", -5) << "Authentication Error" << AuthFailure + "-5 "
                                    << false;
        QTest::newRow("object") << message("ws-auth-error", QJsonObject { { "a", 1 } }) << "Authentication Error"
                                << AuthFailure + "0 " << false;
        QTest::newRow("application out of date")
            << message("ws-update", QJsonObject { { "app", true } }) << "Quillmar for macOS Out Of Date"
            << "Update Quillmar for macOS to use Quillmar for Safari" << false;
        QTest::newRow("extension out of date")
            << message("ws-update", QJsonObject { { "extension", true } }) << "Quillmar for Safari Out Of Date"
            << "Update Quillmar for Safari to use Quillmar for macOS" << false;
        QTest::newRow("generic") << message("generic-error", QJsonObject { { "title", "T" }, { "subtitle", 5 } }) << "T"
                                 << "5" << false;
    }

    void statusTable()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, image);
        const PopoverStatus status = PopoverStatus::forMessage(message);
        QVERIFY(!status.keepsTexts);
        QCOMPARE(status.title, title);
        QCOMPARE(status.subtitle, subtitle);
        QCOMPARE(status.showsConnectingImage, image);
        QVERIFY(!status.showsButton);
        QCOMPARE(status.subtitleY, 30.0);
        QCOMPARE(status.subtitleHeight, 107.0);
    }

    void messagesThatKeepTheTexts()
    {
        const PopoverStatus keys = PopoverStatus::forMessage(message("display-paired-quillmars-data", QJsonArray {}));
        QVERIFY(keys.keepsTexts && keys.closesPopover && !keys.showsButton);
        const PopoverStatus unknown = PopoverStatus::forMessage(message("something-else"));
        QVERIFY(unknown.keepsTexts && !unknown.closesPopover);
        const PopoverStatus prompt = PopoverStatus::agreementPrompt();
        QCOMPARE(prompt.title, "License Agreement");
        QCOMPARE(prompt.subtitle, "Read and Accept License Agreement\nin order to use Quillmar for Safari");
        QVERIFY(prompt.showsButton);
        QCOMPARE(prompt.subtitleY, 103.0);
        QCOMPARE(prompt.subtitleHeight, 58.0);
        QCOMPARE(PopoverStatus::connectingImageFrame(300), QRectF(112.5, 57.5, 75, 75));
    }

    void pages()
    {
        QCOMPARE(KeyPages::pageCount(1), 1);
        QCOMPARE(KeyPages::pageCount(3), 2);
        QCOMPARE(KeyPages::arrowOpacity(0, 1), std::make_pair(0.0, 0.0));
        QCOMPARE(KeyPages::arrowOpacity(0, 2), std::make_pair(0.5, 1.0));
        QCOMPARE(KeyPages::arrowOpacity(1, 2), std::make_pair(1.0, 0.5));
        QCOMPARE(KeyPages::tileX(0, 100, 20, 0), 0.0);
        QCOMPARE(KeyPages::tileX(1, 100, 20, 0), 120.0);
        QCOMPARE(KeyPages::tileX(2, 100, 20, 1), 20.0);
        QCOMPARE(KeyPages::tileX(3, 100, 20, 1), 140.0);
        QCOMPARE(KeyPages::tileX(0, 100, 20, 1), -220.0);
        QCOMPARE(KeyPages::clampedPage(2, 3), 1);
        QCOMPARE(KeyPages::clampedPage(1, 1), 0);
    }

    void keyTiles_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("battery");
        QTest::addColumn<bool>("charging");
        QTest::addColumn<QString>("settings");

        QTest::newRow("charging 72") << QJsonObject { { "batteryPercent", 200 }, { "uid", 17 } } << "72%" << true
                                     << "quillmars/17";
        QTest::newRow("85") << QJsonObject { { "batteryPercent", 85 }, { "uid", "9" } } << "85%" << false
                            << "quillmars/9";
        QTest::newRow("charging empty") << QJsonObject { { "batteryPercent", 128 } } << "0%" << true << "quillmars/";
        QTest::newRow("nothing") << QJsonObject {} << "0%" << false << "quillmars/";
    }

    void keyTiles()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, battery);
        QFETCH(bool, charging);
        QFETCH(QString, settings);
        const KeyPages::KeyTile tile = KeyPages::KeyTile::fromEntry(entry);
        QCOMPARE(tile.batteryText(), battery);
        QCOMPARE(tile.charging, charging);
        QCOMPARE(tile.settingsPage(), settings);
        QCOMPARE(tile.rangeText(), "Searching");
        // Quieter than a key in range, yet still text that reads on the tile's white.
        QVERIFY(tile.textColor() != QColor(Qt::black));
        QVERIFY(contrastRatio(tile.textColor(), Qt::white) >= MinimumTextContrast);
    }

    void gauge_data()
    {
        QTest::addColumn<float>("progress");
        QTest::addColumn<bool>("inRange");
        QTest::addColumn<bool>("charging");
        QTest::addColumn<float>("shown");
        QTest::addColumn<QColor>("level");

        const QColor yellow = QColor::fromRgbF(0.91f, 0.902f, 0.384f);
        const QColor red = QColor::fromRgbF(0.941f, 0.333f, 0.333f);
        QTest::newRow("empty") << 0.0f << true << false << 0.01f << red;
        QTest::newRow("over full") << 1.7f << true << false << 1.0f << QColor::fromRgbF(0.369f, 0.745f, 0.494f);
        QTest::newRow("half") << 0.5f << true << false << 0.5f << yellow;
        QTest::newRow("quarter") << 0.25f << true << false << 0.25f << yellow;
        QTest::newRow("below a quarter") << 0.2499f << true << false << 0.2499f << red;
        QTest::newRow("charging") << 0.3f << true << true << 0.3f << QColor::fromRgbF(0.0f, 0.522f, 0.961f);
        // Out of range the level takes the outline's grey, checked below.
        QTest::newRow("out of range") << 0.9f << false << true << 0.9f << QColor();
    }

    void gauge()
    {
        QFETCH(float, progress);
        QFETCH(bool, inRange);
        QFETCH(bool, charging);
        QFETCH(float, shown);
        QFETCH(QColor, level);
        const BatteryGauge gauge = BatteryGauge::make(progress, inRange, charging);
        QCOMPARE(gauge.progress, shown);
        if (inRange) {
            QCOMPARE(gauge.batteryColor(), level);
            QCOMPARE(gauge.borderColor(), QColor::fromRgbF(0.4f, 0.4f, 0.4f));
        } else {
            // Greyed out whole, outline and level alike, but still a mark that shows on the tile.
            QCOMPARE(gauge.batteryColor(), gauge.borderColor());
            QVERIFY(contrastRatio(gauge.borderColor(), Qt::white) >= MinimumMarkContrast);
        }
    }
};

QTEST_GUILESS_MAIN(TestPopoverState)
#include "TestPopoverState.moc"
