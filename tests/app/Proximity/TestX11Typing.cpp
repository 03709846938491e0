#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "app/BridgeProtocol/WebSocketError.h"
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
#include <X11/keysym.h>

using namespace quillmar;

namespace {

QString g_display;

platform::ExecutableIdentity programOf(const QString& process)
{
    const QString exe = QStringLiteral("/proc/%1/exe").arg(process);
    struct stat file { };
    ::stat(QFile::encodeName(exe).constData(), &file);
    return { QFile::symLinkTarget(exe), quint64(file.st_dev), quint64(file.st_ino) };
}

platform::ExecutableIdentity thisProgram()
{
    return programOf(QStringLiteral("self"));
}

// A line edit in a window of another program (LineEditWindow) on the test's display: what it holds
// and whether it has the keyboard focus, as that program tells them.
class LineEdit {
public:
    ~LineEdit()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void start(const QString& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Keys go to the window as they are, not to an input method of the machine's session.
        environment.remove(QStringLiteral("QT_IM_MODULE"));
        environment.remove(QStringLiteral("XMODIFIERS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { read(); });
        m_process.start(QStringLiteral(QUILLMAR_LINE_EDIT_WINDOW), QStringList {});
    }

    Window window() const { return m_window; }
    bool active() const { return m_active; }
    // Every command sent has been carried out.
    bool settled() const { return m_commandsDone == m_commandsSent; }
    const QString& text() const { return m_text; }
    platform::ExecutableIdentity program() const { return programOf(QString::number(m_process.processId())); }

    void clear() { send("clear"); }
    void setText(const QString& text) { send("set " + text.toUtf8().toHex()); }

private:
    void send(const QByteArray& command)
    {
        m_process.write(command + '\n');
        ++m_commandsSent;
    }

    void read()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().chopped(1);
            if (line.startsWith("window ")) {
                m_window = Window(line.mid(7).toULong());
            } else if (line == "active" || line == "inactive") {
                m_active = line == "active";
            } else if (line.startsWith("text ")) {
                m_text = QString::fromUtf8(QByteArray::fromHex(line.mid(5)));
            } else if (line == "done") {
                ++m_commandsDone;
            }
        }
    }

    QProcess m_process;
    Window m_window = 0;
    bool m_active = false;
    QString m_text;
    int m_commandsSent = 0;
    int m_commandsDone = 0;
};

// The desktop as the handler sees it, which moves the keyboard focus to another program's window
// just before the press the test names: the focus really moves on the server, and the keyboard
// underneath finds it there.
class FocusMover final : public platform::DesktopAutomation {
public:
    explicit FocusMover(std::shared_ptr<platform::X11Keyboard> keyboard)
        : m_keyboard(std::move(keyboard))
    {
    }

    // At the `question`th question for the focus from now, moves the focus to `window` first.
    void moveFocusAt(int question, Display* display, Window window)
    {
        m_questionsLeft = question;
        m_display = display;
        m_window = window;
    }

    std::optional<FocusOwner> focusOwner() override
    {
        if (m_questionsLeft > 0 && --m_questionsLeft == 0) {
            // Asked on the keyboard's own connection, the question is answered only once the server
            // has taken every press before it: those reach the window that had the focus.
            m_keyboard->focusOwner();
            XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
            XSync(m_display, False);
        }
        return m_keyboard->focusOwner();
    }
    bool activateWindowOf(const platform::ExecutableIdentity& program, uint uid) override
    {
        return m_keyboard->activateWindowOf(program, uid);
    }
    TypingResult typeText(const QString& text, const std::function<bool()>& proceed) override
    {
        return m_keyboard->typeText(text, proceed);
    }
    bool pressKey(NamedKey key) override { return m_keyboard->pressKey(key); }

private:
    std::shared_ptr<platform::X11Keyboard> m_keyboard;
    int m_questionsLeft = 0;
    Display* m_display = nullptr;
    Window m_window = 0;
};

} // namespace

// Types through XTest under an Xvfb of its own, without a window manager: into a window of this test
// program, which is then the peer, and into a line edit of another program (the peer then), on the
// layouts that setxkbmap switches to.
class TestX11Typing : public QObject {
    Q_OBJECT

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    std::shared_ptr<platform::X11Keyboard> m_keyboard;
    std::shared_ptr<KeyboardEmulator> m_emulator;
    std::shared_ptr<FocusMover> m_focusMover;
    // The emulator as the handler has it when it types into the line edit.
    std::shared_ptr<KeyboardEmulator> m_lineEditEmulator;
    std::unique_ptr<LineEdit> m_lineEdit;
    QString m_layout = QStringLiteral("us");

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

    // The status the browser gets: its reply's, or its error reply's.
    int typeNow(const QJsonObject& body) { return typeNow(body, m_emulator, thisProgram()); }

    int typeNow(
        const QJsonObject& body, std::shared_ptr<KeyboardEmulator> emulator, const platform::ExecutableIdentity& peer)
    {
        TypeInWindowHandler handler(std::move(emulator), QStringLiteral("test"), peer,
            std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard")), Clock::system());
        auto handling = handler.handle(QJsonDocument(
            QJsonObject { { "command", "type-in-window" },
                { "data", body } }).toJson(QJsonDocument::Compact));
        try {
            const LegacyMessages replies = test::await(std::move(handling));
            return QJsonDocument::fromJson(replies.value(0)->messageText()->toUtf8())
                .object()
                .value(u"data")
                .toObject()
                .value(u"status")
                .toInt(-999);
        } catch (const WebSocketError& error) {
            return error.rawValue();
        }
    }

    int typeIntoLineEdit(const QJsonObject& body) { return typeNow(body, m_lineEditEmulator, m_lineEdit->program()); }

    // Switches the session to `layout` as a user would, and waits until the keyboard has heard of it.
    bool useLayout(const QString& layout)
    {
        if (QProcess::execute(QStringLiteral("setxkbmap"), { QStringLiteral("-display"), g_display, layout }) != 0) {
            return false;
        }
        m_layout = layout;
        return QTest::qWaitFor([&] { return m_lineEditEmulator->isUSKeyboard() == (layout == u"us"); }, 10000);
    }

    // Gives the keyboard focus to the line edit, empty, on `layout`.
    bool focusEmptyLineEdit(const QString& layout)
    {
        if (layout != m_layout && !useLayout(layout)) {
            return false;
        }
        XSetInputFocus(m_display, m_lineEdit->window(), RevertToParent, CurrentTime);
        XSync(m_display, False);
        m_lineEdit->clear();
        return QTest::qWaitFor(
            [this] { return m_lineEdit->settled() && m_lineEdit->active() && m_lineEdit->text().isEmpty(); }, 10000);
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
        m_focusMover = std::make_shared<FocusMover>(m_keyboard);
        m_lineEditEmulator = std::make_shared<KeyboardEmulator>(m_keyboard, m_keyboard, m_keyboard, m_focusMover);
        m_lineEdit = std::make_unique<LineEdit>();
        m_lineEdit->start(g_display);
        QTRY_VERIFY_WITH_TIMEOUT(m_lineEdit->window() != 0, 30000);
    }

    void cleanupTestCase()
    {
        m_lineEdit.reset();
        m_lineEditEmulator.reset();
        m_focusMover.reset();
        m_emulator.reset();
        m_keyboard.reset();
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }

    void init()
    {
        m_focusMover->moveFocusAt(0, nullptr, 0);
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

    void textArrivesOnEveryLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("focusMovesAfter"); // characters typed before the focus moves; -1: it stays
        QTest::addColumn<int>("status");
        const QString texts[] = { QStringLiteral("a@(/\"b"), QStringLiteral("p\u00e4ssw\u00f6rd"),
            QStringLiteral("\u00e9"), QStringLiteral("x\u20acy"), QStringLiteral("\u03a9") };
        for (const char* layout : { "us", "de", "fr", "ru" }) {
            for (const QString& text : texts) {
                QTest::addRow("%s: %s", layout, qUtf8Printable(text)) << QString::fromLatin1(layout) << text << -1 << 0;
            }
        }
        // Twenty characters that no key makes, more than the keycodes bound at once.
        QTest::newRow("ru: abcdefghijklmnopqrst")
            << QStringLiteral("ru") << QStringLiteral("abcdefghijklmnopqrst") << -1 << 0;
        // The key table's path on the U.S. layout, and the layout's own keys everywhere.
        QTest::newRow("us: the focus moves after 4 of abcdefgh")
            << QStringLiteral("us") << QStringLiteral("abcdefgh") << 4 << -110;
        for (const char* layout : { "us", "de", "fr", "ru" }) {
            QTest::addRow("%s: the focus moves after 4 of p\u00e4ssw\u00f6rd", layout)
                << QString::fromLatin1(layout) << texts[1] << 4 << -110;
        }
    }

    // Each text three times over, as fast as the browser asks: every character arrives once, in
    // order, unless the focus moves to another program midway, which stops the typing there.
    void textArrivesOnEveryLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(int, focusMovesAfter);
        QFETCH(int, status);
        QVERIFY(focusEmptyLineEdit(layout));
        typedIntoWindow();
        QString expected;
        if (focusMovesAfter >= 0) {
            // The handler asks for the focus once before it starts, then before each press.
            m_focusMover->moveFocusAt(focusMovesAfter + 2, m_display, m_window);
            QCOMPARE(typeIntoLineEdit({ { "text", text } }), status);
            expected = text.left(focusMovesAfter);
        } else {
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(typeIntoLineEdit({ { "text", text } }), status);
            }
            expected = text.repeated(3);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_lineEdit->text(), expected, 10000);
        // Nothing was typed past the focus move, into the window that took it.
        QCOMPARE(typedIntoWindow(), QString());
    }

    void namedKeysOnEveryLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("left");
        for (const char* layout : { "us", "de", "fr", "ru" }) {
            QTest::addRow("%s: delete-all empties the field", layout)
                << QString::fromLatin1(layout) << QStringLiteral("delete-all") << QString();
            QTest::addRow("%s: delete takes the last character", layout)
                << QString::fromLatin1(layout) << QStringLiteral("delete") << QStringLiteral("ab");
        }
    }

    void namedKeysOnEveryLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, key);
        QFETCH(QString, left);
        QVERIFY(focusEmptyLineEdit(layout));
        m_lineEdit->setText(QStringLiteral("abc"));
        QTRY_VERIFY(m_lineEdit->settled());
        QCOMPARE(m_lineEdit->text(), QStringLiteral("abc"));
        QCOMPARE(typeIntoLineEdit({ { "key", key } }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_lineEdit->text(), left, 10000);
    }

    // A layout whose every keycode has symbols leaves none to bind: a character it has no key for
    // fails the whole text, before any of it is typed.
    void aCharacterNoKeyCanMakeFailsTheText()
    {
        QVERIFY(useLayout(QStringLiteral("us")));
        const auto restore = qScopeGuard([this] { useLayout(QStringLiteral("us")); });
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(m_display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        QVERIFY(map);
        for (int code = minCode; code <= maxCode; ++code) {
            const KeySym* symbols = map + (code - minCode) * perCode;
            if (std::all_of(symbols, symbols + perCode, [](KeySym keysym) { return keysym == NoSymbol; })) {
                KeySym taken[1] = { XK_F35 };
                XChangeKeyboardMapping(m_display, code, 1, taken, 1);
            }
        }
        XFree(map);
        XSync(m_display, False);
        QVERIFY(focusEmptyLineEdit(QStringLiteral("us")));
        QCOMPARE(typeIntoLineEdit({ { "text", QStringLiteral("a\u03a9") } }), -1);
        // Typed, the first character would be in the field before the handler answers.
        QCOMPARE(typeIntoLineEdit({ { "text", QStringLiteral("z") } }), 0);
        QTRY_COMPARE(m_lineEdit->text(), QStringLiteral("z"));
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
    if (const std::optional<QString> failure = server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(*failure));
        // CI installs Xvfb and the layouts (scripts/install-deps): there, going without is a failure.
        return qEnvironmentVariable("CI") == u"true" ? 1 : 77;
    }
    g_display = server.display();
    TestX11Typing test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestX11Typing.moc"
