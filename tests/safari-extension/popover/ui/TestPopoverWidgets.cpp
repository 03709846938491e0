#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/TextFit.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/SafariExtensionHandler.h"
#include "safari-extension/popover/ui/PopoverLook.h"
#include "safari-extension/popover/ui/QMBatteryBar.h"
#include "safari-extension/popover/ui/QMCustomButton.h"
#include "safari-extension/popover/ui/QMEmptyButton.h"
#include "safari-extension/popover/ui/QMKeyCustomLayout.h"
#include "safari-extension/popover/ui/QMKeyInfoViewController.h"
#include "safari-extension/popover/ui/QMKeysViewController.h"
#include "safari-extension/popover/ui/QMPopover.h"
#include "safari-extension/popover/ui/QMProgressBar.h"
#include "safari-extension/popover/ui/SafariExtensionViewController.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

QJsonObject popup(const char* command, const QJsonValue& data = QJsonValue::Undefined)
{
    QJsonObject message { { "command", command } };
    if (!data.isUndefined()) {
        message.insert("data", data);
    }
    return message;
}

QJsonObject key(int uid, bool inRange, int battery)
{
    return { { "uid", uid }, { "name", QStringLiteral("Fob %1").arg(uid) }, { "inRange", inRange },
        { "batteryPercent", battery } };
}

// The link as the popover sees it: proven or not, its key data, and the pages it was asked to open.
class PopoverLink : public QMLink {
public:
    void send(const QJsonValue& message, ReplyCallback) override { opened.append(message["data"]["page"].toString()); }
    void sendPopupMessage(const QJsonValue&) override { }
    bool authenticated() const override { return isAuthenticated; }
    QJsonArray pairedQuillmarsData() const override { return keys; }

    bool isAuthenticated = false;
    QJsonArray keys;
    QStringList opened;
};

} // namespace

class TestPopoverWidgets : public QObject {
    Q_OBJECT

    struct Fixture {
        test::ManualClock clock;
        platform::MemorySafari safari;
        QMExtensionManager manager { safari, clock };
        platform::MemorySettingsStore group { "group" };
        PopoverLink link;

        Fixture()
        {
            manager.setWebsocketWrapper(&link);
            manager.licenseAgreement().setGroupDefaults(&group);
            group.setRawValue("licenseAgreement", true);
        }
        ~Fixture() { manager.setWebsocketWrapper(nullptr); }
        void showPopup(const QJsonObject& message)
        {
            manager.setPopupMessage(message);
            settle();
        }
    };

private Q_SLOTS:
    void statusScreen()
    {
        Fixture f;
        f.manager.setPopupMessage(popup("ws-error"));
        SafariExtensionViewController view(f.manager);
        // The message current when the screen is made shows at once.
        QCOMPARE(view.titleLabel()->text(), "Quillmar for macOS Required");
        QVERIFY(view.primaryButton()->isHidden());
        QCOMPARE(view.subtitleLabel()->geometry().y(), SafariExtensionViewController::fromBottom(0, 30, 0, 107).y());
        QCOMPARE(view.subtitleLabel()->height(), 107);

        f.showPopup(popup("ws-initializing", "Connecting, Please Wait..."));
        f.showPopup(popup("ws-initializing", "Authenticating..."));
        QCOMPARE(view.findChildren<ActivityIndicator*>().size(), 1);
        QCOMPARE(view.loadingImageView()->geometry(), SafariExtensionViewController::fromBottom(112.5, 57.5, 75, 75));
        QCOMPARE(view.titleLabel()->text(), "Connecting, Please Wait...");

        f.showPopup(popup("ws-auth-error", -41));
        QVERIFY(view.findChildren<ActivityIndicator*>().isEmpty());
        QCOMPARE(view.titleLabel()->text(), "No Quillmar Paired");
        f.showPopup(popup("not-a-state"));
        QCOMPARE(view.titleLabel()->text(), "No Quillmar Paired");
    }

    void agreementPrompt()
    {
        Fixture f;
        f.group.setRawValue("licenseAgreement", false);
        QSignalSpy acknowledged(&f.group, &platform::SettingsStore::valueChanged);
        f.manager.setPopupMessage(popup("ws-error"));
        SafariExtensionViewController view(f.manager);
        // Not asked while the application is not proven.
        QCOMPARE(view.titleLabel()->text(), "Quillmar for macOS Required");

        f.link.isAuthenticated = true;
        f.showPopup(popup("ws-initializing", "Waiting for Data..."));
        QCOMPARE(view.titleLabel()->text(), "License Agreement");
        QVERIFY(view.findChildren<ActivityIndicator*>().isEmpty());
        QVERIFY(!view.primaryButton()->isHidden() && view.primaryButton()->isEnabled());
        QCOMPARE(view.subtitleLabel()->geometry().y(), SafariExtensionViewController::fromBottom(0, 103, 0, 58).y());
        QCOMPARE(view.subtitleLabel()->height(), 58);
        QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
        QCOMPARE(f.link.opened, QStringList { "safari-setup" });
        QCOMPARE(acknowledged.size(), 0);

        f.group.setRawValue("licenseAgreement", true);
        f.showPopup(popup("ws-auth-error", -83));
        QCOMPARE(view.titleLabel()->text(), "Authentication Error");
        QVERIFY(view.primaryButton()->isHidden());
        QVERIFY(f.group.rawValue("licenseAck").toBool());
        const qsizetype writes = acknowledged.size();
        QVERIFY(f.manager.licenseAgreement().isAccepted());
        QCOMPARE(acknowledged.size(), writes);
    }

    void keyPages()
    {
        Fixture f;
        QMKeysViewController view(f.manager);
        view.show();
        QCOMPARE(view.customLayout()->childViews().size(), 1);
        QCOMPARE(std::make_pair(view.leftOpacity(), view.rightOpacity()), std::make_pair(0.0, 0.0));
        view.hide();

        f.link.keys = { key(17, true, 200), key(9, false, 85), QJsonObject { { "name", "Loose" } } };
        view.show();
        const QList<QPointer<QWidget>> tiles = view.customLayout()->childViews();
        QCOMPARE(tiles.size(), 4);
        QCOMPARE(std::make_pair(view.leftOpacity(), view.rightOpacity()), std::make_pair(0.5, 1.0));
        QCOMPARE(tiles[1]->x(), 120);
        QMKeyInfoViewController* first = view.keyTiles()[0];
        QCOMPARE(first->batteryPercentLabel()->text(), "72%");
        QCOMPARE(first->rangeLabel()->text(), "In Range");
        QVERIFY(first->progressBar2()->state().charging);
        QCOMPARE(first->progressBar2()->state().progress, 0.72f);
        QVERIFY(view.keyTiles()[1]->rangeLabel()->palette().color(QPalette::WindowText)
            != first->rangeLabel()->palette().color(QPalette::WindowText));

        QTest::mouseClick(view.rightImage(), Qt::LeftButton);
        QCOMPARE(std::make_pair(view.leftOpacity(), view.rightOpacity()), std::make_pair(1.0, 0.5));
        QCOMPARE(tiles[2]->x(), 20);
        QCOMPARE(tiles[3]->x(), 140);
        QCOMPARE(tiles[0]->x(), -220);
        QTest::mouseClick(view.rightImage(), Qt::LeftButton);
        QCOMPARE(view.customLayout()->currentPage(), 1);

        QTest::mouseClick(first->settingsButton(), Qt::LeftButton);
        QTest::mouseClick(view.keyTiles()[2]->settingsButton(), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QMEmptyButton*>("quillmarsTab"), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QMEmptyButton*>("passwordsTab"), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QMEmptyButton*>("addQuillmarButton"), Qt::LeftButton);
        QCOMPARE(f.link.opened, (QStringList { "quillmars/17", "quillmars/", "", "password-manager", "add-quillmar" }));

        // Fewer keys at the next opening: the page shown is one that still exists.
        view.hide();
        f.link.keys = {};
        view.show();
        QCOMPARE(view.customLayout()->currentPage(), 0);
        QCOMPARE(view.customLayout()->childViews()[0]->x(), 0);
    }

    // A key's name shows from its start: whole when it fits the tile, else cut at its end only.
    void keyNamesShowFromTheirStart()
    {
        Fixture f;
        const QString longName = u"Grandmother's kitchen drawer fob"_qs;
        QJsonObject longKey = key(3, true, 50);
        longKey.insert("name", longName);
        f.link.keys = { key(9, true, 50), longKey };
        QMKeysViewController view(f.manager);
        view.show();
        QCOMPARE(view.keyTiles().size(), 2);
        QCOMPARE(view.keyTiles()[0]->keyNameLabel()->text(), u"Fob 9"_qs);
        QLabel* cut = view.keyTiles()[1]->keyNameLabel();
        QVERIFY2(cut->text().endsWith(u'…') && longName.startsWith(cut->text().chopped(1)), qPrintable(cut->text()));
        QVERIFY(cut->fontMetrics().horizontalAdvance(cut->text()) <= cut->contentsRect().width());
        QCOMPARE(cut->toolTip(), longName);
    }

    void popoverOpenState()
    {
        Fixture f;
        QMBackground& background = *f.manager.background();
        int ran = 0;
        SafariExtensionHandler handler(f.manager);
        QMPopover popover(f.manager, handler);
        popover.popUp({ 200, 100 });
        QVERIFY(background.popupOpen);
        QCOMPARE(popover.currentView(), popover.statusView());
        background.runWhenPopupClosed([&] { ++ran; });
        QCOMPARE(ran, 0);
        // The key data closes the status screen; the next opening shows the keys.
        f.showPopup(popup("display-paired-quillmars-data", QJsonArray {}));
        QVERIFY(!popover.isVisible());
        QVERIFY(!background.popupOpen);
        QCOMPARE(ran, 1);

        popover.popUp({ 200, 100 });
        QCOMPARE(popover.currentView(), popover.keysView());
        QVERIFY(background.popupOpen);
        f.showPopup(popup("display-paired-quillmars-data", QJsonArray {}));
        QVERIFY(popover.isVisible());
        popover.close();
        QVERIFY(!background.popupOpen);
    }

    // The popover's fixed colours (black key texts, the gauge's white well) are drawn on its own light
    // surface, so every text keeps 4.5:1 whatever the desktop's palette, the agreement button pressed too.
    void popoverTextsReadOnItsLightSurface_data()
    {
        QTest::addColumn<QPalette>("desktop");
        QTest::newRow("light desktop") << QPalette(QColor(0xef, 0xef, 0xef), Qt::white);
        QTest::newRow("dark desktop") << QPalette(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
    }
    void popoverTextsReadOnItsLightSurface()
    {
        QFETCH(QPalette, desktop);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(desktop);
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        Fixture f;
        f.group.setRawValue("licenseAgreement", false);
        f.link.isAuthenticated = true;
        f.link.keys = { key(4, true, 60), key(5, false, 60) };
        SafariExtensionHandler handler(f.manager);
        QMPopover popover(f.manager, handler);
        const auto readable = [](QWidget* screen, const QList<QWidget*>& texts) {
            const QImage drawn = screen->grab().toImage();
            for (QWidget* text : texts) {
                const QRect area(text->mapTo(screen, QPoint(0, 0)), text->size());
                const double contrast = test::drawnContrast(drawn, area);
                QVERIFY2(contrast >= 4.5, qPrintable(text->objectName() + u": "_qs + QString::number(contrast)));
            }
        };

        popover.popUp({ 200, 100 });
        SafariExtensionViewController* status = popover.statusView();
        QCOMPARE(status->titleLabel()->text(), "License Agreement");
        readable(status, { status->titleLabel(), status->subtitleLabel(), status->primaryButton() });
        status->primaryButton()->setDown(true);
        readable(status, { status->primaryButton() });
        status->primaryButton()->setDown(false);

        f.group.setRawValue("licenseAgreement", true);
        f.showPopup(popup("display-paired-quillmars-data", QJsonArray {}));
        popover.popUp({ 200, 100 });
        QMKeysViewController* keys = popover.keysView();
        QCOMPARE(popover.currentView(), keys);
        QCOMPARE(keys->keyTiles().size(), 2);
        // A key out of range reads in a quieter grey, still as text.
        for (QMKeyInfoViewController* tile : keys->keyTiles()) {
            readable(keys, { tile->keyNameLabel(), tile->rangeLabel(), tile->batteryPercentLabel() });
        }
        QCOMPARE(keys->keyTiles()[1]->rangeLabel()->text(), "Searching");
        readable(
            keys, { keys->findChild<QMEmptyButton*>("quillmarsTab"), keys->findChild<QMEmptyButton*>("passwordsTab") });
    }

    // Every text of the popover, as it pops up over the toolbar, has the room it needs across and down:
    // each status the extension can show, the agreement, and the keys (a long name is cut by the tile).
    void everyTextHasItsRoom_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("connecting") << popup("ws-initializing", "Connecting, Please Wait...") << true;
        QTest::newRow("application required") << popup("ws-error") << true;
        QTest::newRow("cannot connect") << popup("ws-error", QJsonObject { { "nativeAppInstalled", true } }) << true;
        QTest::newRow("no key paired") << popup("ws-auth-error", -41) << true;
        QTest::newRow("authentication error") << popup("ws-auth-error", -404) << true;
        QTest::newRow("application out of date") << popup("ws-update", QJsonObject { { "app", true } }) << true;
        QTest::newRow("extension out of date") << popup("ws-update", QJsonObject { { "app", false } }) << true;
        QTest::newRow("agreement") << popup("ws-initializing", "Waiting for Data...") << false;
        QTest::newRow("keys") << popup("display-paired-quillmars-data", QJsonArray {}) << true;
    }
    void everyTextHasItsRoom()
    {
        QFETCH(QJsonObject, message);
        QFETCH(bool, agreed);
        Fixture f;
        f.group.setRawValue("licenseAgreement", agreed);
        f.link.isAuthenticated = true;
        QJsonObject longKey = key(3, false, 5);
        longKey.insert("name", u"Grandmother's kitchen drawer fob"_qs);
        f.link.keys = { key(4, true, 100), longKey };
        SafariExtensionHandler handler(f.manager);
        QMPopover popover(f.manager, handler);
        f.manager.setPopupMessage(message);
        if (message.value("command").toString() == u"display-paired-quillmars-data") {
            // The key data closes the status screen; the keys show at the next opening.
            popover.popUp({ 200, 100 });
            f.showPopup(message);
        }
        popover.popUp({ 200, 100 });
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        settle();
        const QStringList misfits = textThatDoesNotFit(&popover);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
    }

    // Tab reaches the popover's buttons, and the one it reaches shows it in a colour that reads on the
    // popover's white (the flat buttons draw no focus of their own in the style).
    void keyboardFocusShowsOnThePopover()
    {
        Fixture f;
        f.group.setRawValue("licenseAgreement", false);
        f.link.isAuthenticated = true;
        SafariExtensionHandler handler(f.manager);
        QMPopover popover(f.manager, handler);
        popover.popUp({ 200, 100 });
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        const auto focusRing = [](QWidget* button) {
            const QImage drawn = button->grab().toImage();
            int ring = 0;
            for (int x = 0; x < drawn.width(); ++x) {
                ring += drawn.pixelColor(x, 1) == PopoverLook::focusColour() ? 1 : 0;
            }
            return ring;
        };
        const auto tabTo = [&popover](QWidget* button) {
            for (int i = 0; i < 12 && !button->hasFocus(); ++i) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &popover, Qt::Key_Tab);
            }
            return button->hasFocus();
        };
        QVERIFY(contrastRatio(PopoverLook::focusColour(), Qt::white) >= MinimumMarkContrast);
        // The framed button's focus is its frame deepening: the change itself must show.
        QVERIFY(contrastRatio(PopoverLook::focusColour(), QMCustomButton::borderColor()) >= MinimumMarkContrast);

        QMCustomButton* accept = popover.statusView()->primaryButton();
        QCOMPARE(focusRing(accept), 0);
        QVERIFY(tabTo(accept));
        QVERIFY(focusRing(accept) > accept->width() / 2);

        f.group.setRawValue("licenseAgreement", true);
        f.link.keys = { key(4, true, 60) };
        f.showPopup(popup("display-paired-quillmars-data", QJsonArray {}));
        popover.popUp({ 200, 100 });
        QCOMPARE(popover.currentView(), popover.keysView());
        auto* passwords = popover.keysView()->findChild<QMEmptyButton*>("passwordsTab");
        QCOMPARE(focusRing(passwords), 0);
        QVERIFY(tabTo(passwords));
        QVERIFY(focusRing(passwords) > passwords->width() / 2);
        // Only an arrow that leads somewhere is reached by Tab; paging from the keyboard hands the focus
        // from the arrow that fades to the one that now leads back.
        f.link.keys = { key(4, true, 60), key(5, true, 60) };
        popover.hide();
        popover.popUp({ 200, 100 });
        QMKeysViewController* keys = popover.keysView();
        QCOMPARE(keys->customLayout()->currentPage(), 0);
        QCOMPARE(keys->leftImage()->focusPolicy(), Qt::NoFocus);
        QVERIFY(tabTo(keys->rightImage()));
        QTest::keyClick(keys->rightImage(), Qt::Key_Space);
        QCOMPARE(keys->customLayout()->currentPage(), 1);
        QTRY_VERIFY(keys->leftImage()->hasFocus());
        QCOMPARE(keys->rightImage()->focusPolicy(), Qt::NoFocus);
        QVERIFY(focusRing(keys->leftImage()) > 0);
        // A click opens the page and leaves no ring behind.
        QMEmptyButton* settings = popover.keysView()->keyTiles().value(0)->settingsButton();
        QTest::mouseClick(settings, Qt::LeftButton);
        QVERIFY(!settings->hasFocus());
        QCOMPARE(focusRing(settings), 0);
    }

    void batteryDrawing()
    {
        QMBatteryBar bar;
        bar.resize(60, 18);
        const QColor green = QColor::fromRgbF(0.369f, 0.745f, 0.494f);
        bar.batteryStateWithProgress(1.7f, true, false);
        QImage full = bar.grab().toImage();
        QCOMPARE(full.pixelColor(3, 9).rgb(), green.rgb());
        QCOMPARE(full.pixelColor(53, 9).rgb(), green.rgb());
        QCOMPARE(full.pixelColor(57, 9).rgb(), QColor::fromRgbF(0.4f, 0.4f, 0.4f).rgb());
        bar.batteryStateWithProgress(0.0f, true, false);
        QImage empty = bar.grab().toImage();
        QCOMPARE(empty.pixelColor(4, 9).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(empty.pixelColor(1, 9).rgb(), QColor::fromRgbF(0.4f, 0.4f, 0.4f).rgb());
        // Out of range the gauge greys out, but its outline and level still show on the white tile.
        bar.batteryStateWithProgress(0.5f, false, false);
        const QImage away = bar.grab().toImage();
        for (const QPoint at : { QPoint(1, 9), QPoint(57, 9), QPoint(4, 9) }) {
            QVERIFY2(contrastRatio(away.pixelColor(at), Qt::white) >= MinimumMarkContrast,
                qPrintable(away.pixelColor(at).name()));
        }
        QCOMPARE(away.pixelColor(50, 9).rgb(), QColor(Qt::white).rgb());
    }

    // The range bar draws full width in red unless its tween runs; hiding it stops the tween.
    void rangeBar()
    {
        QWidget host;
        auto* bar = new QMProgressBar(&host);
        bar->resize(80, 6);
        host.show();
        const QImage full = bar->grab().toImage();
        QCOMPARE(full.pixelColor(0, 3), QColor(Qt::red));
        QCOMPARE(full.pixelColor(79, 3), QColor(Qt::red));

        QMTween& tween = bar->progressTween();
        tween.timer = new QTimer(bar);
        tween.handler = [](float) {};
        tween.currentValue = 0.25f;
        const QImage quarter = bar->grab().toImage();
        QCOMPARE(quarter.pixelColor(19, 3), QColor(Qt::red));
        QVERIFY(quarter.pixelColor(21, 3) != QColor(Qt::red));

        bar->hide();
        QVERIFY(!tween.isRunning());
        QVERIFY(!tween.handler);
        QCOMPARE(bar->grab().toImage().pixelColor(79, 3), QColor(Qt::red));
    }

    // The framed button takes the background it is given; both buttons show a pointing hand.
    void buttons()
    {
        QMCustomButton framed(QStringLiteral("Open"));
        framed.resize(120, 32);
        framed.setBackgroundColor(QColor(0xee, 0xf6, 0xfb));
        const QImage drawn = framed.grab().toImage();
        QCOMPARE(drawn.pixelColor(1, 16), QMCustomButton::borderColor());
        QCOMPARE(drawn.pixelColor(6, 4), QColor(0xee, 0xf6, 0xfb));
        QMEmptyButton empty(QStringLiteral("Tab"));
        for (const QPushButton* button : std::initializer_list<const QPushButton*> { &framed, &empty }) {
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    void oneChargingTimer()
    {
        QMBatteryBar bar;
        bar.batteryStateWithProgress(0.5f, true, true);
        bar.batteryStateWithProgress(0.5f, true, true);
        settle();
        QVERIFY(bar.isAnimating());
        bar.batteryStateWithProgress(0.6f, true, true);
        settle();
        QCOMPARE(bar.findChildren<QTimer*>().size(), 1);
        bar.batteryStateWithProgress(0.6f, true, false);
        QVERIFY(!bar.isAnimating());
        settle();
        QVERIFY(bar.findChildren<QTimer*>().isEmpty());
        // Out of range a charging key has no animation.
        bar.batteryStateWithProgress(0.6f, false, true);
        settle();
        QVERIFY(!bar.isAnimating());
    }
};

QTEST_MAIN(TestPopoverWidgets)
#include "TestPopoverWidgets.moc"
