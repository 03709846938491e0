#include <cstdio>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "app/BridgeProtocol/ui/AuthUserScene.h"
#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "platform/WindowActivation/linux/DesktopWindowActivation.h"
// Includes Xlib, whose macros clash with Qt's names: last.
#include "tests/support/PrivateXServer.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

using namespace quillmar;

namespace {

// Set for the run of the tests themselves, on the display the launching run made for them.
constexpr char PromptDisplayVariable[] = "QUILLMAR_PROMPT_FOCUS_DISPLAY";
// Where a prompt is put once open, right of the main window and under the browser's.
constexpr QPoint PromptPlace(700, 400);

} // namespace

// The browser's prompts under a real window manager (openbox) on an Xvfb of the test's own: a prompt
// that opens while the browser's window is in front hands the focus back to it when it closes, and one
// that opens while Quillmar's main window is in front hands it back to that window. While the prompt is
// up the other window is clicked once, so that the window manager's own choice when the prompt goes (the
// window focused last before it) is the other one. The browser is another program (LineEditWindow);
// every click is the pointer's, through XTest.
class TestPromptFocusReturn : public QObject {
    Q_OBJECT

    Display* m_x = nullptr;
    Atom m_activeWindow = 0;
    Atom m_closeWindow = 0;
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<platform::DesktopWindowActivation> m_activation;
    std::unique_ptr<WindowRegistry> m_windows;
    QProcess m_browser;
    Window m_browserWindow = 0;
    QWidget* m_main = nullptr;

    // The window the window manager says has the focus.
    Window activeWindow() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(m_x, DefaultRootWindow(m_x), m_activeWindow, 0, 1, False, XA_WINDOW, &type, &format,
                &items, &after, &data)
                == Success
            && data && items == 1) {
            active = *reinterpret_cast<Window*>(data);
        }
        if (data) {
            XFree(data);
        }
        return active;
    }

    // The middle of `window`, on the screen.
    QPoint middleOf(Window window) const
    {
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        XGetGeometry(m_x, window, &root, &x, &y, &width, &height, &border, &depth);
        Window child = 0;
        XTranslateCoordinates(m_x, window, root, int(width / 2), int(height / 2), &x, &y, &child);
        return { x, y };
    }

    void click(QPoint onScreen) const
    {
        XTestFakeMotionEvent(m_x, -1, onScreen.x(), onScreen.y(), CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XFlush(m_x);
    }

    // A click into `window`, which the window manager then activates.
    bool clickToFront(Window window) const
    {
        click(middleOf(window));
        return QTest::qWaitFor([&] { return activeWindow() == window; }, 10000);
    }

    Window mainWindow() const { return Window(m_main->windowHandle()->winId()); }

private Q_SLOTS:
    void initTestCase()
    {
        m_x = XOpenDisplay(nullptr);
        QVERIFY(m_x);
        m_activeWindow = XInternAtom(m_x, "_NET_ACTIVE_WINDOW", False);
        m_closeWindow = XInternAtom(m_x, "_NET_CLOSE_WINDOW", False);

        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_activation = std::make_unique<platform::DesktopWindowActivation>();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        m_windows = std::make_unique<WindowRegistry>(*m_activation, center);
        ShellScenes::install(*m_windows, *m_container->resolve(ServiceKeys::userStore), center,
            m_container->resolve(ServiceKeys::appSettings), std::make_shared<platform::RecordingUrlOpener>());
        m_windows->setContentBuilder(WindowIds::authUser,
            AuthUserScene::contentBuilder(m_container->resolve(ServiceKeys::userStore),
                m_container->resolve(ServiceKeys::networkClient), center));
        m_windows->setContentBuilder(WindowIds::main, [](const QVariant&) { return new QWidget(); });
        m_main = m_windows->openWindow(WindowIds::main.toString(), {});
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        // At the top left, clear of the browser's window and of the prompts: a click on any of them
        // reaches that one.
        m_main->resize(m_main->minimumSize());
        m_main->move(0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->frameGeometry().topLeft(), QPoint(0, 0), 10000);

        // The browser: another program, its window to the right of the main window.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_IM_MODULE"));
        m_browser.setProcessEnvironment(environment);
        m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_browser.start(QStringLiteral(QUILLMAR_LINE_EDIT_WINDOW), {});
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (m_browser.canReadLine()) {
                    const QByteArray line = m_browser.readLine().trimmed();
                    if (line.startsWith("window ")) {
                        m_browserWindow = Window(line.mid(7).toULong());
                    }
                }
                return m_browserWindow != 0;
            },
            20000));
        XMoveWindow(m_x, m_browserWindow, 1200, 100);
        XFlush(m_x);
        QVERIFY(QTest::qWaitFor([&] { return middleOf(m_browserWindow).x() > 1200; }, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_main->frameGeometry().right() < PromptPlace.x(), 10000);
    }

    void cleanupTestCase()
    {
        m_windows.reset();
        m_browser.closeWriteChannel();
        if (!m_browser.waitForFinished(5000)) {
            m_browser.kill();
            m_browser.waitForFinished();
        }
        if (m_x) {
            XCloseDisplay(m_x);
        }
    }

    void thePromptGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("browserInFront");
        QTest::newRow("password prompt over the browser")
            << ShellNotifications::openAuthenticationWindow.toString() << WindowIds::authUser.toString() << true;
        QTest::newRow("PIN prompt over the browser")
            << ShellNotifications::openConfirmPINWindow.toString() << WindowIds::confirmPIN.toString() << true;
        QTest::newRow("password prompt over Quillmar")
            << ShellNotifications::openAuthenticationWindow.toString() << WindowIds::authUser.toString() << false;
    }
    void thePromptGivesTheFocusBack()
    {
        QFETCH(QString, request);
        QFETCH(QString, prompt);
        QFETCH(bool, browserInFront);
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, UserId(LowercaseUUID()), {});
        m_container->resolve(ServiceKeys::userStore)->addUser(user);

        // The window in front when the prompt opens, which is to have the focus back.
        const Window before = browserInFront ? m_browserWindow : mainWindow();
        const Window other = browserInFront ? mainWindow() : m_browserWindow;
        QVERIFY(clickToFront(other));
        QVERIFY(clickToFront(before));

        NotificationCenter::defaultCenter().post(request, user.get());
        QWidget* window = nullptr;
        QTRY_VERIFY((window = m_windows->window(prompt, user->id().uuidString())));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(PromptPlace);
        QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry().topLeft(), PromptPlace, 10000);
        const Window promptWindow = Window(window->windowHandle()->winId());
        QVERIFY(clickToFront(other));
        QVERIFY(clickToFront(promptWindow));

        if (prompt == WindowIds::confirmPIN) {
            // Its own "Cancel".
            auto* cancel = window->findChild<QPushButton*>(u"cancelPin"_qs);
            QVERIFY(cancel);
            click(cancel->mapToGlobal(cancel->rect().center()));
        } else {
            // The window manager's close, as its title bar's button asks.
            XEvent message {};
            message.xclient.type = ClientMessage;
            message.xclient.window = promptWindow;
            message.xclient.message_type = m_closeWindow;
            message.xclient.format = 32;
            message.xclient.data.l[0] = CurrentTime;
            message.xclient.data.l[1] = 2;
            XSendEvent(m_x, DefaultRootWindow(m_x), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
            XFlush(m_x);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_windows->window(prompt, user->id().uuidString()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), before, 10000);
    }
};

// The tests run in a second process of this program, on an X server and under a window manager that
// this first one starts and stops.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(PromptDisplayVariable)) {
        QApplication app(argc, argv);
        TestPromptFocusReturn test;
        return QTest::qExec(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    // CI installs Xvfb and openbox (scripts/install-deps): there, going without is a failure.
    const int unavailable = qEnvironmentVariable("CI") == u"true" ? 1 : 77;
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        std::fprintf(stderr, "openbox is not installed\n");
        return unavailable;
    }
    test::PrivateXServer server;
    if (const std::optional<QString> failure = server.start(QStringLiteral("1600x1000x24"))) {
        std::fprintf(stderr, "%s\n", qPrintable(*failure));
        return unavailable;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    // Nothing reaches the machine's session bus or input method from the test's display.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/dev/null/bus"));
    environment.remove(QStringLiteral("XMODIFIERS"));

    QProcess windowManager;
    windowManager.setProcessEnvironment(environment);
    windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager.start(openbox, { QStringLiteral("--sm-disable") });
    Display* display = XOpenDisplay(server.display().toLocal8Bit().constData());
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool managed = QTest::qWaitFor(
        [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                &items, &after, &data);
            if (data) {
                XFree(data);
            }
            return items == 1;
        },
        20000);
    XCloseDisplay(display);
    if (!managed) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }

    environment.insert(QString::fromLatin1(PromptDisplayVariable), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess tests;
    tests.setProcessEnvironment(environment);
    tests.setProcessChannelMode(QProcess::ForwardedChannels);
    tests.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    tests.waitForFinished(-1);
    windowManager.terminate();
    windowManager.waitForFinished();
    return tests.exitStatus() == QProcess::NormalExit ? tests.exitCode() : 1;
}

#include "TestPromptFocusReturn.moc"
