#include <QTest>

#include "core/PasswordEditing/QRCodeScanner.h"
#include "core/PasswordEditing/QRCodeScannerError.h"
#include "platform/ScreenCapture/memory/MemoryScreenCapture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/QRCodeScreen.h"

using namespace quillmar;
using Capture = platform::ScreenCaptureErrorCode;
using Code = QRCodeScannerErrorCode;

namespace {

const QString SetupCode = QStringLiteral("otpauth://totp/Example:ann?secret=JBSWY3DPEHPK3PXP&issuer=Example");

} // namespace

// Reading one QR code from a scripted screen.
class TestQRCodeScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstCodeOnTheScreenIsReadAsItStands()
    {
        auto screen = std::make_shared<platform::MemoryScreenCapture>();
        screen->setImage(test::screenWithQRCodes({ SetupCode, u"second"_qs }));
        QRCodeScanner scanner(screen);
        QVERIFY(test::await(scanner.checkPermission()));
        QCOMPARE(test::await(scanner.scan()), SetupCode);
        QVERIFY(!scanner.isRunning());
        QCOMPARE(screen->captures(), 1);
    }

    void failuresBecomeTheScannersErrors_data()
    {
        QTest::addColumn<int>("capture");
        QTest::addColumn<int>("expected");
        QTest::newRow("no code on the screen") << -1 << int(Code::noQRCodeFound);
        QTest::newRow("picker cancelled") << int(Capture::pickerCanceled) << int(Code::pickerCanceled);
        QTest::newRow("picker failed") << int(Capture::pickerError) << int(Code::pickerError);
        QTest::newRow("no display") << int(Capture::noDisplay) << int(Code::noDisplay);
        QTest::newRow("capture failed") << int(Capture::failedToCapture) << int(Code::failedToScanQRCode);
    }

    void failuresBecomeTheScannersErrors()
    {
        QFETCH(int, capture);
        QFETCH(int, expected);
        auto screen = std::make_shared<platform::MemoryScreenCapture>();
        screen->setImage(test::screenWithQRCodes({}));
        if (capture >= 0) {
            screen->failWith(Capture(capture));
        }
        QRCodeScanner scanner(screen);
        try {
            test::await(scanner.scan());
            QFAIL("the scan read something");
        } catch (const QRCodeScannerError& error) {
            QCOMPARE(int(error.code()), expected);
        }
        QVERIFY(!scanner.isRunning());
        QCOMPARE(QRCodeScannerError(Code::noQRCodeFound).userMessage(), u"No QR code was found on the screen."_qs);
    }

    void aSecondScanWhileOneRunsIsRefused()
    {
        auto screen = std::make_shared<platform::MemoryScreenCapture>();
        screen->setImage(test::screenWithQRCodes({ SetupCode }));
        QRCodeScanner scanner(screen);
        auto first = scanner.scan();
        QVERIFY(scanner.isRunning());
        QVERIFY_THROWS_EXCEPTION(QRCodeScannerError, test::await(scanner.scan()));
        QCOMPARE(test::await(std::move(first)), SetupCode);
        QCOMPARE(screen->captures(), 1);
    }

    void aScreenThatMayNotBeReadSaysSo()
    {
        auto screen = std::make_shared<platform::MemoryScreenCapture>();
        screen->setPermitted(false);
        QVERIFY(!test::await(QRCodeScanner(screen).checkPermission()));
    }
};

QTEST_GUILESS_MAIN(TestQRCodeScanner)
#include "TestQRCodeScanner.moc"
