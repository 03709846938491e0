#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "app/LegacyBridge/LegacyWebSocketResponseProtocol.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "app/Proximity/KeyboardMonitor.h"
#include "app/Proximity/TypeInWindowHandler.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "platform/Keyboard/linux/X11Keyboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/PrivateXServer.h"

// Xlib's macros clash with Qt's names: its headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace quillmar;

namespace {

QString g_display;

platform::ExecutableIdentity thisProgram()
{
    struct stat file { };
    ::stat("/proc/self/exe", &file);
    return { QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), quint64(file.st_dev), quint64(file.st_ino) };
}

} // namespace

// Types through XTest into a window of this test program under an Xvfb of its own, without a window
// manager: the test is the peer, so the focus check passes only while its window has the focus.
class TestX11Typing : public QObject {
    Q_OBJECT

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    std::shared_ptr<platform::X11Keyboard> m_keyboard;
    std::shared_ptr<KeyboardEmulator> m_emulator;

    // What reached the window as characters since the last call (Return as "\n", BackSpace as "\b").
    QString typedIntoWindow()
    {
        XSync(m_display, False);
        QString text;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress) {
                continue;
            }
            KeySym keysym = 0;
            char buffer[16] = {};
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            if (keysym == XK_Return) {
                text += (event.xkey.state & ShiftMask) ? QStringLiteral("S\n") : QStringLiteral("\n");
            } else if (keysym == XK_BackSpace) {
                text += u'\b';
            } else {
                text += QString::fromLatin1(buffer, length);
            }
        }
        return text;
    }

    int typeNow(const QJsonObject& body)
    {
        TypeInWindowHandler handler(m_emulator, QStringLiteral("test"), thisProgram(),
            std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard")), Clock::system());
        auto handling = handler.handle(QJsonDocument(
            QJsonObject { { "command", "type-in-window" },
                { "data", body } }).toJson(QJsonDocument::Compact));
        const LegacyMessages replies = test::await(std::move(handling));
        return QJsonDocument::fromJson(replies.value(0)->messageText()->toUtf8())
            .object()
            .value(u"data")
            .toObject()
            .value(u"status")
            .toInt(-999);
    }

    // Waits until the server has the keys typed through the keyboard's own connection.
    QString waitForTyped(qsizetype length)
    {
        QString text;
        QDeadlineTimer deadline(5000);
        while ((text += typedIntoWindow()).size() < length && !deadline.hasExpired()) {
            // The keyboard's connection and ours reach the server separately: give it a turn.
            QTest::qWait(20);
        }
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_display = XOpenDisplay(g_display.toLocal8Bit().constData());
        QVERIFY(m_display);
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 50, 0, 0, 0);
        XSelectInput(m_display, m_window, KeyPressMask);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        m_keyboard = std::make_shared<platform::X11Keyboard>(g_display);
        QVERIFY(m_keyboard->isConnected());
        m_emulator = std::make_shared<KeyboardEmulator>(m_keyboard, m_keyboard, m_keyboard, m_keyboard);
    }

    void cleanupTestCase()
    {
        m_emulator.reset();
        m_keyboard.reset();
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }

    void init()
    {
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        typedIntoWindow();
    }

    void textArrivesAsTyped()
    {
        QVERIFY(m_emulator->isUSKeyboard());
        QCOMPARE(typeNow({ { "text", "Ab1!~" } }), 0);
        QCOMPARE(waitForTyped(5), QStringLiteral("Ab1!~"));
    }

    void keysArrive()
    {
        QCOMPARE(typeNow({ { "key", "Enter" } }), 0);
        QCOMPARE(waitForTyped(2), QStringLiteral("S\n"));
        QCOMPARE(typeNow({ { "key", "delete-all" } }), 0);
        QCOMPARE(waitForTyped(1), QStringLiteral("\b"));
    }

    void theMonitorHearsTheSessionsKeys()
    {
        using Type = platform::KeyEvent::Type;
        QList<std::pair<Type, quint32>> heard;
        KeyboardMonitor monitor(m_keyboard, QMLogger::generic(), [&heard](Type type, const platform::KeyEvent& event) {
            heard.append({ type, event.modifiers });
        });
        QVERIFY(monitor.start({ Type::flagsChanged, Type::keyDown }));
        QVERIFY(m_keyboard->press(XK_a, platform::KeySynthesizer::Modifier::shift));
        // Shift down, "a" down with Shift held, Shift up; "a" going up was not asked for.
        QTRY_COMPARE(heard.size(), 3);
        QCOMPARE(heard,
            (QList<std::pair<Type, quint32>> { { Type::flagsChanged, platform::KeyEvent::shift },
                { Type::keyDown, platform::KeyEvent::shift }, { Type::flagsChanged, 0 } }));
        // Heard, not taken: the window still got its character.
        QCOMPARE(waitForTyped(1), QStringLiteral("A"));
    }

    void theFocusOnAnotherWindowRefusesTheTyping()
    {
        XSetInputFocus(m_display, PointerRoot, RevertToParent, CurrentTime);
        XSync(m_display, False);
        QCOMPARE(typeNow({ { "text", "abc" } }), -110);
        // "triggerFocus" brings this program's window forward without a window manager.
        QCOMPARE(typeNow({ { "text", "abc" }, { "triggerFocus", true } }), 0);
        QCOMPARE(waitForTyped(3), QStringLiteral("abc"));
    }

    void aGermanLayoutIsNotTheUSOne()
    {
        QSignalSpy changed(m_keyboard.get(), &platform::KeyboardLayout::changed);
        const Atom rules = XInternAtom(m_display, "_XKB_RULES_NAMES", False);
        const QByteArray names("evdev\0pc105\0de\0\0\0", 17);
        XChangeProperty(m_display, DefaultRootWindow(m_display), rules, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(names.constData()), int(names.size()));
        XSync(m_display, False);
        QVERIFY(changed.wait(5000));
        QVERIFY(!m_emulator->isUSKeyboard());
        QVERIFY(!m_keyboard->isUS());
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
    TestX11Typing test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestX11Typing.moc"
