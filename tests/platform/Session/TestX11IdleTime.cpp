#include <QTest>

#include "platform/Session/linux/X11IdleTime.h"
#include "tests/support/PrivateXServer.h"

// Xlib's macros come with the private server's header; XTest moves the pointer as a user would.
#include <X11/extensions/XTest.h>

using namespace quillmar::platform;

// The X server's idle counter under an Xvfb of the test's own: it grows while nothing happens and
// starts again at input.
class TestX11IdleTime : public QObject {
    Q_OBJECT

    quillmar::test::PrivateXServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        const std::optional<QString> failure = m_server.start();
        if (failure) {
            QSKIP(qPrintable(*failure));
        }
        qputenv("DISPLAY", m_server.display().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
    }

    void idleTimeGrowsAndStartsAgainAtInput()
    {
        const std::unique_ptr<X11IdleTime> idle = X11IdleTime::open();
        QVERIFY(idle);
        Display* display = XOpenDisplay(m_server.display().toLocal8Bit().constData());
        QVERIFY(display);
        XTestFakeMotionEvent(display, 0, 10, 10, CurrentTime);
        XSync(display, False);
        QTRY_VERIFY(idle->idleSeconds().value_or(0) >= 0.5);
        XTestFakeMotionEvent(display, 0, 200, 200, CurrentTime);
        XSync(display, False);
        QVERIFY(idle->idleSeconds().value_or(1) < 0.5);
        XCloseDisplay(display);
    }
};

QTEST_GUILESS_MAIN(TestX11IdleTime)
#include "TestX11IdleTime.moc"
