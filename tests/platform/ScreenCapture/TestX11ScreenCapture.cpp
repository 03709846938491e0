#include <QTest>

#include "core/PasswordEditing/QRCodeScanner.h"
#include "platform/ScreenCapture/ScreenCapture.h"
#include "platform/ScreenCapture/linux/X11ScreenCapture.h"
#include "tests/support/QRCodeScreen.h"

// Xlib last: its macros would reach the headers above.
#include "tests/support/PrivateXServer.h"
#include <X11/Xutil.h>

using namespace quillmar;

namespace {

QString g_display;

const QString SetupCode = QStringLiteral("otpauth://totp/Example:ann?secret=JBSWY3DPEHPK3PXP&issuer=Example");

// Paints `image` as the root window's background, which is what the screen shows without windows.
void showOnRoot(Display* display, const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Pixmap pixmap = XCreatePixmap(
        display, root, unsigned(pixels.width()), unsigned(pixels.height()), unsigned(DefaultDepth(display, screen)));
    XImage* ximage = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
        ZPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(pixels.constBits())), unsigned(pixels.width()),
        unsigned(pixels.height()), 32, int(pixels.bytesPerLine()));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, ximage, 0, 0, 0, 0, unsigned(pixels.width()), unsigned(pixels.height()));
    ximage->data = nullptr; // owned by the QImage
    XDestroyImage(ximage);
    XFreeGC(display, gc);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreePixmap(display, pixmap);
    XSync(display, False);
}

} // namespace

// Reads the root window of an X server of the test's own.
class TestX11ScreenCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theRootWindowIsReadAsShown()
    {
        Display* display = XOpenDisplay(g_display.toLocal8Bit().constData());
        QVERIFY(display);
        showOnRoot(display, test::screenWithQRCodes({ SetupCode }, QSize(640, 480)));

        const QImage grabbed = platform::X11ScreenCapture::grabRootWindow(g_display.toLocal8Bit());
        XCloseDisplay(display);
        QCOMPARE(grabbed.size(), QSize(640, 480));
        QCOMPARE(QRCodeScanner::decode(grabbed), std::optional<QString>(SetupCode));
    }

    void noDisplayIsSaidSo()
    {
        try {
            platform::X11ScreenCapture::grabRootWindow(QByteArrayLiteral(":4095"));
            QFAIL("a display that does not exist was read");
        } catch (const platform::ScreenCaptureError& error) {
            QCOMPARE(error.code(), platform::ScreenCaptureErrorCode::noDisplay);
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::PrivateXServer server;
    if (server.start()) {
        return 77;
    }
    g_display = server.display();
    TestX11ScreenCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestX11ScreenCapture.moc"
