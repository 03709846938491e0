#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/QRCodeScannerError.h"
#include "core/PasswordScreens/ui/EditVaultObjectOTPAuthView.h"
#include "core/PasswordScreens/ui/QRCodeScannerView.h"
#include "platform/ScreenCapture/memory/MemoryScreenCapture.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;

namespace {

// A screen that holds no QR code: every scan of it ends in `noQRCodeFound`.
std::shared_ptr<platform::MemoryScreenCapture> emptyScreen()
{
    auto screen = std::make_shared<platform::MemoryScreenCapture>();
    QImage blank(64, 64, QImage::Format_RGB32);
    blank.fill(Qt::white);
    screen->setImage(blank);
    return screen;
}

QString labelText(QWidget& view, const char* name)
{
    auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(&view) ? label->text() : QString();
}

} // namespace

// The panel that reads a set-up code from a scripted screen, and the one-time-password editor that
// opens it.
class TestQRCodeScannerView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aScreenThatMayNotBeReadExplainsAndHandsNothingOver()
    {
        auto screen = emptyScreen();
        screen->setPermitted(false);
        int calls = 0;
        QRCodeScannerView view(screen, [&](const QRCodeScannerView::Result&) { ++calls; });
        QCOMPARE(view.size(), QSize(400, 250));
        view.show();
        QTRY_VERIFY(view.isUnauthorized());
        QCOMPARE(labelText(view, "scannerHeadline"), u"No screen recording permission."_qs);
        QCOMPARE(labelText(view, "scannerSubheadline"),
            u"Open System Settings and go to Privacy & Security > Screen Recording to grant permission."_qs);
        QCOMPARE(screen->captures(), 0);
        QCOMPARE(calls, 0);
    }

    void theSharingHintShowsOnlyUnderAPicker_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::newRow("picker") << true;
        QTest::newRow("no picker") << false;
    }

    void theSharingHintShowsOnlyUnderAPicker()
    {
        QFETCH(bool, picker);
        auto screen = emptyScreen();
        screen->setShowsPicker(picker);
        QRCodeScannerView view(screen, {});
        QCOMPARE(view.findChild<QLabel*>(u"scannerHeadline"_qs)->text(), u"Scanning QR code on screen..."_qs);
        QCOMPARE(labelText(view, "scannerSubheadline").isEmpty(), !picker);
        if (picker) {
            QCOMPARE(labelText(view, "scannerSubheadline"),
                u"Choose a window contains a QR code and click \"Share This Window\""_qs);
        }
    }

    void aFinishedScanHandsOverOnceAfterStopping()
    {
        auto screen = emptyScreen();
        QList<QRCodeScannerView::Result> results;
        int stopsAtCallback = -1;
        QRCodeScannerView view(screen, [&](const QRCodeScannerView::Result& result) {
            results.append(result);
            stopsAtCallback = screen->stops();
        });
        view.show();
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(stopsAtCallback >= 1);
        try {
            std::rethrow_exception(std::get<std::exception_ptr>(results.first()));
        } catch (const QRCodeScannerError& error) {
            QCOMPARE(error.code(), QRCodeScannerErrorCode::noQRCodeFound);
        }
        // Decoding runs on the pool and comes back through the event loop: with the pool idle and the
        // queue moved on, any second hand-over would have happened.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(test::drained(&view, 2));
        QCOMPARE(results.size(), 1);
    }

    void closingThePanelStopsTheScanAndHandsNothingOver()
    {
        auto screen = emptyScreen();
        int calls = 0;
        auto* view = new QRCodeScannerView(screen, [&](const QRCodeScannerView::Result&) { ++calls; });
        view->show();
        view->hide();
        QVERIFY(screen->stops() >= 1);
        delete view;
        // The scan begun at show decodes on the pool and comes back through the event loop.
        QThreadPool::globalInstance()->waitForDone();
        QObject context;
        QVERIFY(test::drained(&context, 2));
        QCOMPARE(screen->captures(), 1);
        QCOMPARE(calls, 0);
    }

    void theEditorTakesOnlyOneTimePasswordCodes()
    {
        int banners = 0;
        ObservationToken token = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [&](const Notification&) { ++banners; });
        EditVaultObjectOTPAuthView plain { QString() };
        QVERIFY(!plain.scanButton());

        EditVaultObjectOTPAuthView editor(QString(), [] { return emptyScreen(); });
        QCOMPARE(editor.scanButton()->text(), u"Scan QR Code"_qs);
        editor.show();
        editor.scanButton()->click();
        QVERIFY(editor.scanSheet());
        QVERIFY(editor.scanSheet()->findChild<QRCodeScannerView*>());
        // The empty screen's scan ends with "no code found", shown as a banner; the sheet closes.
        QTRY_COMPARE(banners, 1);
        QTRY_VERIFY(!editor.scanSheet());

        editor.takeScanResult(QString(u"https://example.com"_qs));
        QTRY_COMPARE(banners, 2);
        QVERIFY(editor.uri().isEmpty());
        editor.takeScanResult(std::make_exception_ptr(QRCodeScannerError(QRCodeScannerErrorCode::pickerCanceled)));
        QCOMPARE(banners, 2);
        const QString code = u"otpauth://totp/a?secret=JBSWY3DPEHPK3PXP"_qs;
        editor.takeScanResult(code);
        QCOMPARE(editor.uri(), code);
        // Posted banners arrive on the next turn of the event loop.
        QTRY_COMPARE(banners, 2);
        token.cancel();
    }
};

QTEST_MAIN(TestQRCodeScannerView)
#include "TestQRCodeScannerView.moc"
