#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyWebSocketResponseProtocol.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "app/Proximity/KeyboardMonitor.h"
#include "app/Proximity/TypeInWindowHandler.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "platform/Keyboard/KeyboardFactory.h"
#include "platform/Keyboard/linux/X11Keyboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/EventLoopStall.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateXServer.h"

// Xlib's macros clash with Qt's names: its headers come last.
#include <X11/XKBlib.h>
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

// An entry in a window of another program on the test's display: the Qt line edit (LineEditWindow) or
// the entry that reads its keys through Xlib alone (xlib-entry). What it holds and whether it has the
// keyboard focus, as that program tells them.
class Reader {
public:
    explicit Reader(QString program, QStringList arguments = {})
        : m_program(std::move(program))
        , m_arguments(std::move(arguments))
    {
    }
    ~Reader() { stop(); }

    // Ends the reader at once, whatever it has still to read.
    void end()
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished();
            m_process.reset();
        }
    }

    void start(const QString& display)
    {
        stop();
        m_window = 0;
        m_active = false;
        m_text.clear();
        m_commandsSent = m_commandsDone = 0;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Keys go to the window as they are, not to an input method of the machine's session.
        environment.remove(QStringLiteral("QT_IM_MODULE"));
        environment.remove(QStringLiteral("XMODIFIERS"));
        // Nor to a session bus, which a toolkit without one would try to start on the test's display.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/dev/null/bus"));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] { read(); });
        m_process->start(m_program, m_arguments);
    }

    Window window() const { return m_window; }
    bool active() const { return m_active; }
    // Every command sent has been carried out.
    bool settled() const { return m_commandsDone == m_commandsSent; }
    const QString& text() const { return m_text; }
    platform::ExecutableIdentity program() const { return programOf(QString::number(m_process->processId())); }

    void clear() { send("clear"); }
    void setText(const QString& text) { send("set " + text.toUtf8().toHex()); }
    // The reader gives the focus to `window` itself, on the key that brings its text to `length`.
    void moveFocusAt(qsizetype length, Window window)
    {
        send("focus-to " + QByteArray::number(length) + ' ' + QByteArray::number(quint64(window)));
    }
    // The reader destroys its window on the key that brings its text to `length` (xlib-entry).
    void closeAt(qsizetype length) { send("close-at " + QByteArray::number(length)); }
    // The reader's process ends on the key that brings its text to `length`.
    void exitAt(qsizetype length) { send("exit-at " + QByteArray::number(length)); }
    // The reader leaves its events unread for `ms` on the key that brings its text to `length`
    // (xlib-entry).
    void stallAt(qsizetype length, int ms)
    {
        send("stall-at " + QByteArray::number(length) + ' ' + QByteArray::number(ms));
    }

private:
    void stop()
    {
        if (!m_process) {
            return;
        }
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished();
        }
        m_process.reset();
    }

    void send(const QByteArray& command)
    {
        m_process->write(command + '\n');
        ++m_commandsSent;
    }

    void read()
    {
        while (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().chopped(1);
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

    QString m_program;
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
    Window m_window = 0;
    bool m_active = false;
    QString m_text;
    int m_commandsSent = 0;
    int m_commandsDone = 0;
};

// A login as a password generator makes it: 200 printable characters without spaces, fixed.
QString randomPassword()
{
    QRandomGenerator generator(20261215);
    QString password;
    for (int i = 0; i < 200; ++i) {
        password += QChar(char16_t(0x21 + generator.bounded(0x7f - 0x21)));
    }
    return password;
}

QString printableAscii()
{
    QString text;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        text += QChar(c);
    }
    return text;
}

} // namespace

// Types through XTest under an Xvfb of its own, without a window manager: into a window of this test
// program, which is then the peer, and into two entries of other programs (each the peer then): a Qt
// line edit, and an entry that translates keys with Xlib, on the layouts that setxkbmap switches to.
class TestX11Typing : public QObject {
    Q_OBJECT

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    std::shared_ptr<platform::X11Keyboard> m_keyboard;
    std::shared_ptr<KeyboardEmulator> m_emulator;
    std::unique_ptr<Reader> m_qt;
    std::unique_ptr<Reader> m_xlib;
    // The Xlib entry without _NET_WM_PING among its protocols, as some toolkits' windows are.
    std::unique_ptr<Reader> m_unpinged;
    QString m_layout = QStringLiteral("us");

    Reader& reader(const QString& name)
    {
        return name == u"qt" ? *m_qt : name == u"xlib without pings" ? *m_unpinged : *m_xlib;
    }

    // What reached the test's window as characters since the last call (Return as "\n", BackSpace as
    // "\b").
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

    QCoro::Task<LegacyMessages> request(const QJsonObject& body, const platform::ExecutableIdentity& peer,
        std::shared_ptr<KeyboardEmulator> emulator = {})
    {
        TypeInWindowHandler handler(emulator ? emulator : m_emulator, QStringLiteral("test"), peer,
            std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard")), Clock::system());
        const QByteArray data = QJsonDocument(
            QJsonObject { { "command", "type-in-window" },
                { "data", body } }).toJson(QJsonDocument::Compact);
        auto handling = handler.handle(data);
        co_return co_await handling;
    }

    // The status the browser gets: its reply's, or its error reply's.
    static int statusOf(QCoro::Task<LegacyMessages> handling)
    {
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

    int typeNow(const QJsonObject& body) { return statusOf(request(body, thisProgram())); }
    int typeInto(Reader& target, const QJsonObject& body, std::shared_ptr<KeyboardEmulator> emulator = {})
    {
        return statusOf(request(body, target.program(), std::move(emulator)));
    }

    // Switches the session to `layout` as a user would ("us,ru@1": both, the second one active), and
    // waits until the keyboard has heard of it.
    bool useLayout(const QString& layout)
    {
        const QStringList parts = layout.section(u'@', 0, 0).split(u' ');
        // The first group, as a new layout list starts with.
        XkbLockGroup(m_display, XkbUseCoreKbd, 0);
        XSync(m_display, False);
        if (QProcess::execute(
                QStringLiteral("setxkbmap"), QStringList { QStringLiteral("-display"), g_display } + parts)
            != 0) {
            return false;
        }
        if (layout.contains(u'@')) {
            XkbLockGroup(m_display, XkbUseCoreKbd, layout.section(u'@', 1).toUInt());
            XSync(m_display, False);
        }
        m_layout = layout;
        const bool us = layout == u"us";
        return QTest::qWaitFor([&] { return m_keyboard->isUS() == us && m_emulator->isUSKeyboard() == us; }, 10000);
    }

    // Caps Lock and Num Lock both on or both off, as a user leaves them.
    void setLocks(bool on)
    {
        const unsigned int mask = LockMask | XkbKeysymToModifiers(m_display, XK_Num_Lock);
        XkbLockModifiers(m_display, XkbUseCoreKbd, mask, on ? mask : 0);
        XSync(m_display, False);
    }

    // The keysyms of every keycode, as the server holds them now.
    QList<KeySym> keymap()
    {
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(m_display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        QList<KeySym> keysyms(map, map + (maxCode - minCode + 1) * perCode);
        XFree(map);
        return keysyms;
    }

    // The keycodes whose first keysym is `keysym`.
    QList<int> keycodesOf(KeySym keysym)
    {
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(m_display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        QList<int> codes;
        for (int code = minCode; code <= maxCode; ++code) {
            if (map[(code - minCode) * perCode] == keysym) {
                codes.append(code);
            }
        }
        XFree(map);
        return codes;
    }

    unsigned int lockedModifiers()
    {
        XkbStateRec state {};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        return state.locked_mods;
    }

    // Gives the keyboard focus to the reader, empty, on `layout`.
    bool focusEmpty(Reader& target, const QString& layout, int revert = RevertToParent)
    {
        if (layout != m_layout && !useLayout(layout)) {
            return false;
        }
        XSetInputFocus(m_display, target.window(), revert, CurrentTime);
        XSync(m_display, False);
        target.clear();
        return QTest::qWaitFor(
            [&target] { return target.settled() && target.active() && target.text().isEmpty(); }, 10000);
    }

    // Where a keyboard of this process records what typing changed.
    static QString recordPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quillmar-typing-")
            + g_display;
    }

    // A keyboard started as the application starts, with its records in `runtime`: another user's, or
    // the next start of a run that crashed there.
    static std::unique_ptr<platform::X11Keyboard> startKeyboard(const QString& runtime)
    {
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        auto keyboard = std::make_unique<platform::X11Keyboard>(g_display);
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        return keyboard;
    }

    // Starts the typing program with `arguments` on the test's display, with its records in `runtime`.
    static void startTypingProcess(QProcess& process, const QString& runtime, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), g_display);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUILLMAR_TYPING_PROCESS), arguments);
    }

    // A process with its records in `runtime` types `text` (a long text of Latin letters when empty)
    // into a window of its own, and ends as a crash ends it once it has bound its spare keycodes and
    // lifted the locks, away from `keymapBefore`.
    bool crashMidText(const QString& runtime, const QString& text, const QList<KeySym>& keymapBefore)
    {
        QProcess typist;
        startTypingProcess(typist, runtime, text.isEmpty() ? QStringList {} : QStringList { text });
        if (!typist.waitForStarted()) {
            return false;
        }
        const bool typing = QTest::qWaitFor([&] { return lockedModifiers() == 0 && keymap() != keymapBefore; }, 30000);
        typist.kill();
        return typist.waitForFinished() && typing;
    }

    // A runtime folder of another user's, or of a run of its own.
    static bool makeRuntime(const QTemporaryDir& runtime)
    {
        return runtime.isValid()
            && QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Types `text` into `target` again and again until a text is stopped, as a text that the reader's
    // own doing at its n-th character stops: that falls within a text however slowly the reader takes
    // its keys, which is what a loaded machine or a sanitized build changes. The texts typed; empty when
    // none was stopped.
    QString typeUntilStopped(Reader& target, const QString& text)
    {
        QString typed;
        for (int i = 0; i < 100; ++i) {
            const int status = typeInto(target, { { "text", text } });
            typed += text;
            if (status == -110) {
                return typed;
            }
            if (status != 0) {
                break;
            }
        }
        return {};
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

    // Hands each keycode's keysyms, as the server holds them now, to `change`, and gives the server
    // those of the keycodes `change` returns true for.
    void changeKeycodes(const std::function<bool(KeySym* symbols, int perCode)>& change)
    {
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(m_display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        QVERIFY(map);
        for (int code = minCode; code <= maxCode; ++code) {
            KeySym* symbols = map + (code - minCode) * perCode;
            if (change(symbols, perCode)) {
                XChangeKeyboardMapping(m_display, code, perCode, symbols, 1);
            }
        }
        XFree(map);
        XSync(m_display, False);
    }

    // Takes `keysym` off every keycode and level that makes it.
    void removeKeysym(KeySym keysym)
    {
        changeKeycodes([keysym](KeySym* symbols, int perCode) {
            KeySym* end = symbols + perCode;
            const bool found = std::find(symbols, end, keysym) != end;
            std::replace(symbols, end, keysym, KeySym(NoSymbol));
            return found;
        });
    }

    // Gives every keycode the layout leaves empty a symbol, so that none is left to bind.
    void fillEmptyKeycodes()
    {
        changeKeycodes([](KeySym* symbols, int perCode) {
            if (!std::all_of(symbols, symbols + perCode, [](KeySym keysym) { return keysym == NoSymbol; })) {
                return false;
            }
            symbols[0] = XK_F35;
            return true;
        });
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
        m_qt = std::make_unique<Reader>(QStringLiteral(QUILLMAR_LINE_EDIT_WINDOW));
        m_xlib = std::make_unique<Reader>(QStringLiteral(QUILLMAR_XLIB_ENTRY));
        m_unpinged = std::make_unique<Reader>(QStringLiteral(QUILLMAR_XLIB_ENTRY), QStringList { "--no-ping" });
        m_qt->start(g_display);
        m_xlib->start(g_display);
        m_unpinged->start(g_display);
        QTRY_VERIFY_WITH_TIMEOUT(m_qt->window() != 0 && m_xlib->window() != 0 && m_unpinged->window() != 0, 30000);
    }

    void cleanupTestCase()
    {
        m_qt.reset();
        m_xlib.reset();
        m_unpinged.reset();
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

    void textIsExactOrRefused_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("locks");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("status");
        const std::pair<const char*, QString> texts[] = { { "HelloWorld42", QStringLiteral("HelloWorld42") },
            { "printable ASCII", printableAscii() }, { "accented", QStringLiteral("p\u00e4ssw\u00f6rd \u00c9t\u00e9") },
            { "Greek", QStringLiteral("\u03a9\u03bc\u03ad\u03b3\u03b1") },
            { "Hebrew", QStringLiteral("\u05e9\u05dc\u05d5\u05dd") }, { "Chinese", QStringLiteral("\u5bc6\u7801") },
            { "emoji", QStringLiteral("key \U0001F511") }, { "combining", QStringLiteral("e\u0301a\u0308") },
            { "random 200", randomPassword() } };
        // Layouts without Latin letters leave too few empty keycodes for a text of many of them: such a
        // text is refused before anything is typed.
        const std::pair<const char*, QStringList> refused[] = { { "gr", { "printable ASCII", "random 200" } },
            { "il", { "printable ASCII", "random 200" } }, { "us,ru@1", { "printable ASCII", "random 200" } } };
        for (const char* layout : { "us", "cz", "tr", "gr", "il", "us dvorak", "fr bepo", "us,ru@1" }) {
            QStringList refusedTexts;
            for (const auto& [name, list] : refused) {
                if (qstrcmp(name, layout) == 0) {
                    refusedTexts = list;
                }
            }
            for (const bool locks : { false, true }) {
                for (const auto& [name, text] : texts) {
                    // Caps Lock changes nothing in a script without case.
                    if (locks && QStringList { "Hebrew", "Chinese", "emoji" }.contains(QLatin1String(name))) {
                        continue;
                    }
                    for (const char* target : { "qt", "xlib" }) {
                        QTest::addRow("%s, %s, locks %s, %s", layout, name, locks ? "on" : "off", target)
                            << QString::fromLatin1(layout) << text << locks << QString::fromLatin1(target)
                            << (refusedTexts.contains(QLatin1String(name)) ? -1 : 0);
                    }
                }
            }
        }
    }

    // Every text arrives exactly, in both readers, with Caps Lock and Num Lock on or off, or is refused
    // with nothing typed; the locks are as the user left them afterwards.
    void textIsExactOrRefused()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(bool, locks);
        QFETCH(QString, reader);
        QFETCH(int, status);
        Reader& target = this->reader(reader);
        QVERIFY(focusEmpty(target, layout));
        setLocks(locks);
        const unsigned int lockedBefore = lockedModifiers();
        const auto unlock = qScopeGuard([this] { setLocks(false); });
        QCOMPARE(typeInto(target, { { "text", text } }), status);
        QCOMPARE(lockedModifiers(), lockedBefore);
        if (status == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(target.text(), text, 10000);
        } else {
            // A key typed before the refusal would reach the field before the next text's.
            QCOMPARE(typeInto(target, { { "text", "z" } }), 0);
            QTRY_COMPARE(target.text(), QStringLiteral("z"));
        }
    }

    void theFocusMovedByTheReaderStopsTheTyping_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("movesAt"); // the reader gives the focus away when it holds this many characters
        QTest::addColumn<QString>("reader");
        // Typed until a text is stopped (`typeUntilStopped`); with a Shift in every other character.
        const QString table = QStringLiteral("aB3$").repeated(2500);
        // "\u20ac" goes through a spare keycode on the U.S. layout, "\u00e9" on the German one.
        const QString layoutText = QStringLiteral("xY\u20ac\u00e9").repeated(2500);
        for (const char* target : { "qt", "xlib" }) {
            const QString name = QString::fromLatin1(target);
            QTest::addRow("%s, key table, early", target) << "us" << table << 2 << name;
            QTest::addRow("%s, key table, midway", target) << "us" << table << 100 << name;
            QTest::addRow("%s, layout, early", target) << "de" << layoutText << 2 << name;
            QTest::addRow("%s, layout, midway", target) << "de" << layoutText << 100 << name;
            QTest::addRow("%s, layout, on a spare key", target) << "de" << layoutText << 3 << name;
            QTest::addRow("%s, U.S. layout beyond the table, on a spare key", target)
                << "us" << layoutText << 3 << name;
        }
    }

    // The reader itself gives the focus to the test's window as soon as it has the character: nothing
    // reaches that window, and the browser hears that the text was stopped.
    void theFocusMovedByTheReaderStopsTheTyping()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(int, movesAt);
        QFETCH(QString, reader);
        Reader& target = this->reader(reader);
        // The server gives the reader every key typed until it carries out the reader's move, and a
        // slow reader (a loaded machine, a sanitized build) holds thousands of them unread by then: a
        // new reader starts the next row.
        const auto restart = qScopeGuard([&target] {
            target.end();
            target.start(g_display);
            if (!QTest::qWaitFor([&target] { return target.window() != 0; }, 30000)) {
                QFAIL("the reader did not come back");
            }
        });
        QVERIFY(focusEmpty(target, layout));
        // The text's characters once first: the spare keys are bound, and the reader has read the new
        // keymap, before the text whose keys race the reader's move.
        QString characters;
        for (const QChar character : std::as_const(text)) {
            characters += characters.contains(character) ? QString() : QString(character);
        }
        QCOMPARE(typeInto(target, { { "text", characters } }), 0);
        QTRY_COMPARE(target.text(), characters);
        target.clear();
        target.moveFocusAt(movesAt, m_window);
        QTRY_VERIFY(target.settled() && target.text().isEmpty());
        typedIntoWindow();
        const QString typed = typeUntilStopped(target, text);
        QVERIFY(!typed.isEmpty());
        // Moved by the reader, as the server has it; the reader itself hears of it only after the keys
        // queued before.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        QCOMPARE(focus, m_window);
        QCOMPARE(typedIntoWindow(), QString());
        QTRY_VERIFY(target.text().size() >= movesAt);
        QVERIFY(typed.startsWith(target.text()));
    }

    // The window closes as its entry takes a character: the focus goes back to the root, and the rest
    // of the text goes nowhere.
    void theWindowClosingMidTextStopsTheTyping()
    {
        QVERIFY(focusEmpty(*m_xlib, QStringLiteral("us")));
        const auto restart = qScopeGuard([this] {
            m_xlib->start(g_display);
            QTRY_VERIFY_WITH_TIMEOUT(m_xlib->window() != 0, 30000);
        });
        m_xlib->closeAt(5);
        QTRY_VERIFY(m_xlib->settled());
        QVERIFY(!typeUntilStopped(*m_xlib, QStringLiteral("abcdefgh").repeated(1000)).isEmpty());
        QCOMPARE(typedIntoWindow(), QString());
    }

    void theWindowsOwnerEndingMidTextTypesNothingElsewhere_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitsAt"); // the reader's process ends when it holds this many characters
        QTest::addColumn<int>("revert"); // how the focus was given to the reader
        const QString letters = QStringLiteral("abcdefgh").repeated(500);
        // On the Greek layout every Latin letter is on a spare keycode.
        const QString spare = QStringLiteral("oscLmjab").repeated(500);
        for (const char* target : { "qt", "xlib" }) {
            const QString name = QString::fromLatin1(target);
            for (const int at : { 1, 5, 8, 9, 30 }) {
                QTest::addRow("%s, us, ends at %d", target, at) << name << "us" << letters << at << RevertToParent;
                QTest::addRow("%s, gr spare keys, ends at %d", target, at)
                    << name << "gr" << spare << at << RevertToParent;
            }
        }
        for (const int at : { 1, 9 }) {
            QTest::addRow("xlib, us, ends at %d, focus to revert to the pointer's window", at)
                << "xlib"
                << "us" << letters << at << RevertToPointerRoot;
        }
    }

    // The reader's process ends as it takes a character, without closing its connection: the server
    // takes its window whenever it notices, even while the typing holds the server, and the focus
    // reverts. Nothing of the text reaches the window under the pointer, the browser hears that the
    // text was stopped, and the focus is where the server sends it when such a window ends (the
    // parent, here the root, or the window under the pointer, as the window asked), never nowhere.
    void theWindowsOwnerEndingMidTextTypesNothingElsewhere()
    {
        QFETCH(QString, reader);
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(int, exitsAt);
        QFETCH(int, revert);
        Reader& target = this->reader(reader);
        // Waited for even after a failure, which the next rows would otherwise inherit.
        const auto restart = qScopeGuard([&target] {
            target.start(g_display);
            if (!QTest::qWaitFor([&target] { return target.window() != 0; }, 30000)) {
                QFAIL("the reader did not come back");
            }
        });
        QVERIFY(focusEmpty(target, layout, revert));
        // A few of the text's characters first: the reader has taken keys, and read the keymap with the
        // spare keys bound, before the text that it ends in.
        QCOMPARE(typeInto(target, { { "text", text.left(8) } }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), text.left(8), 10000);
        target.clear();
        QTRY_VERIFY(target.settled() && target.text().isEmpty());
        // A window of the test's under the pointer, clear of the readers': where keys go once the focus
        // reverted to the root.
        const Window underPointer
            = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 400, 300, 100, 100, 0, 0, 0);
        const auto destroy = qScopeGuard([&] {
            XDestroyWindow(m_display, underPointer);
            XSync(m_display, False);
        });
        XSelectInput(m_display, underPointer, KeyPressMask);
        XMapWindow(m_display, underPointer);
        XWarpPointer(m_display, 0, underPointer, 0, 0, 0, 0, 10, 10);
        XSync(m_display, False);
        typedIntoWindow();
        target.exitAt(exitsAt);
        QTRY_VERIFY(target.settled());
        QVERIFY(!typeUntilStopped(target, text).isEmpty());
        QCOMPARE(typedIntoWindow(), QString());
        Window focus = 0;
        int focusRevert = 0;
        XGetInputFocus(m_display, &focus, &focusRevert);
        QCOMPARE(focus, revert == RevertToParent ? DefaultRootWindow(m_display) : Window(PointerRoot));
    }

    // Two long texts whose characters are all on spare keycodes, the second on the same keycodes bound
    // anew, which waits until the reader has read the first text's presses: the window's thread stays
    // free all the while, answering another request at once and going on drawing, and the second text
    // comes after the first, never within it.
    void longTextsLeaveTheWindowFree()
    {
        QVERIFY(focusEmpty(*m_qt, QStringLiteral("gr")));
        const QString first = QStringLiteral("abcdefghijklmnopqrs").repeated(40);
        const QString second = QStringLiteral("tuvwxyzABCDEFGHIJKL").repeated(10);
        // Each turn of the event loop also asks the server something, as drawing a window does.
        test::EventLoopStall stall([this] { XSync(m_display, False); });
        auto firstTyping = request({ { "text", first } }, m_qt->program());
        auto secondTyping = request({ { "text", second } }, m_qt->program());
        // Another request, on a later turn of the event loop, while the texts are being typed.
        QCoreApplication::processEvents();
        QElapsedTimer answer;
        answer.start();
        QCOMPARE(statusOf(request({ { "text", "" } }, m_qt->program())), 0);
        const qint64 answeredIn = answer.elapsed();
        QVERIFY2(!firstTyping.isReady(), "the text was typed before the other request was answered");
        QVERIFY2(answeredIn < 100, qPrintable(QStringLiteral("answered in %1 ms").arg(answeredIn)));
        QCOMPARE(statusOf(std::move(firstTyping)), 0);
        // Refused when the reader has not read the first text's keys by the time the second needs
        // their keycodes, as a slow reader may not: never wrong.
        const int secondStatus = statusOf(std::move(secondTyping));
        QVERIFY2(secondStatus == 0 || secondStatus == -1, qPrintable(QString::number(secondStatus)));
        QTRY_COMPARE_WITH_TIMEOUT(m_qt->text(), first + (secondStatus == 0 ? second : QString()), 10000);
        // Generous against a busy machine; waiting on this thread for the keycodes alone would take
        // twice as long.
        QVERIFY2(stall.longestMs() < 250,
            qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(stall.longestMs())));
    }

    // Two texts in a row whose characters no key of the layout makes, none in common: the second takes
    // keycodes still empty, and the first one's stay bound as they were.
    void aFollowingTextTakesEmptyKeycodes()
    {
        QVERIFY(focusEmpty(*m_qt, QStringLiteral("us")));
        QCOMPARE(typeInto(*m_qt, { { "text", QStringLiteral("\u00e4\u00f6") } }), 0);
        QCOMPARE(typeInto(*m_qt, { { "text", QStringLiteral("\u00df\u20ac") } }), 0);
        QList<int> codes;
        for (const KeySym keysym : { XK_adiaeresis, XK_odiaeresis, XK_ssharp, XK_EuroSign }) {
            const QList<int> bound = keycodesOf(keysym);
            QCOMPARE(bound.size(), 1);
            QVERIFY(!codes.contains(bound.first()));
            codes.append(bound.first());
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_qt->text(), QStringLiteral("\u00e4\u00f6\u00df\u20ac"), 10000);
    }

    void aSlowReaderGetsTheTextExactOrRefused_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("stallMs");
        // On the Greek layout every Latin letter is on a spare keycode, and a set of 19 takes them all:
        // the second text can only have the first one's keycodes, bound anew.
        const QString first = QStringLiteral("abcdefghijklmnopqrs");
        const QString second = QStringLiteral("tuvwxyzABCDEFGHIJKL");
        for (const char* reader : { "xlib", "xlib without pings" }) {
            const QString name = QString::fromLatin1(reader);
            QTest::addRow("%s, second text on the first one's keycodes", reader) << name << first << second << 1000;
            QTest::addRow("%s, busy for longer than the bindings last", reader) << name << first << QString() << 3000;
            QTest::addRow("%s, busy 3 s, then a second text", reader) << name << first << second << 3000;
        }
    }

    // The entry that reads through Xlib leaves its events unread for a while at its first character,
    // as a browser busy with something else does, while its keys' bindings would change: a text
    // arrives exactly, or is refused with nothing typed, never wrong. A window that answers no pings
    // cannot tell that it has read its keys: their bindings stay until it ends.
    void aSlowReaderGetsTheTextExactOrRefused()
    {
        QFETCH(QString, reader);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, stallMs);
        Reader& target = this->reader(reader);
        // A window that ends frees its keys: the next rows start with them.
        const auto restart = qScopeGuard([&target] {
            target.start(g_display);
            if (!QTest::qWaitFor([&target] { return target.window() != 0; }, 30000)) {
                QFAIL("the reader did not come back");
            }
        });
        QVERIFY(focusEmpty(target, QStringLiteral("gr")));
        target.stallAt(1, stallMs);
        QTRY_VERIFY(target.settled());
        QCOMPARE(typeInto(target, { { "text", first } }), 0);
        QString expected = first;
        if (!second.isEmpty()) {
            const int status = typeInto(target, { { "text", second } });
            QVERIFY2(status == 0 || status == -1, qPrintable(QString::number(status)));
            expected += status == 0 ? second : QString();
        }
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), expected, 15000);
    }

    // Another keyboard made on the display while a text's spare keys wait for a busy reader, as each
    // Settings window once made one: the text's bindings and its record stay as they are, and the
    // reader reads the text exactly.
    void anotherKeyboardLeavesALiveTextAlone()
    {
        QVERIFY(focusEmpty(*m_xlib, QStringLiteral("gr")));
        m_xlib->stallAt(1, 3000);
        QTRY_VERIFY(m_xlib->settled());
        const QString text = QStringLiteral("abcdefghijklmnopqrs");
        QCOMPARE(typeInto(*m_xlib, { { "text", text } }), 0);
        const QList<KeySym> keymapTyped = keymap();
        QVERIFY(QFile::exists(recordPath()));
        {
            const QByteArray displayBefore = qgetenv("DISPLAY");
            qputenv("DISPLAY", g_display.toLocal8Bit());
            const auto putBack = qScopeGuard([&displayBefore] { qputenv("DISPLAY", displayBefore); });
            const platform::KeyboardFacilities settings = platform::makeKeyboard();
            QVERIFY(settings.access->listenGranted());
        }
        QCOMPARE(keymap(), keymapTyped);
        QVERIFY(QFile::exists(recordPath()));
        QTRY_COMPARE_WITH_TIMEOUT(m_xlib->text(), text, 15000);
    }

    // A process typing with the locks lifted and spare keycodes bound ends as a crash ends it: the
    // next start puts the locks and the keymap back as they were before the text.
    void aCrashMidTextIsPutBackAtTheNextStart()
    {
        // A fresh keymap, without bindings of ours; Latin letters on spare keycodes.
        QVERIFY(useLayout(QStringLiteral("gr")));
        setLocks(true);
        const auto unlock = qScopeGuard([this] { setLocks(false); });
        const unsigned int lockedBefore = lockedModifiers();
        QVERIFY(lockedBefore != 0);
        const QList<KeySym> keymapBefore = keymap();
        QTemporaryDir runtime;
        QVERIFY(makeRuntime(runtime));
        QVERIFY(crashMidText(runtime.path(), {}, keymapBefore));
        QCOMPARE(lockedModifiers(), 0u);

        const auto started = startKeyboard(runtime.path());
        QCOMPARE(lockedModifiers(), lockedBefore);
        QCOMPARE(keymap(), keymapBefore);
        QVERIFY(QDir(runtime.path()).isEmpty());
    }

    // Two typists on the display, as two users' applications are: one types characters no key of the
    // layout makes into a window, and the other types the same ones just after into a reader busy for
    // longer than the first one keeps its bindings. The second binds keycodes of its own: had it typed
    // through the first one's, which go once that one's window has read them, the busy reader would
    // read its keys as nothing. Round after round, no text arrives wrong.
    void anotherTypistsKeysAreNeverTypedThrough()
    {
        QTemporaryDir otherUser;
        QVERIFY(makeRuntime(otherUser));
        const std::shared_ptr<platform::X11Keyboard> other = startKeyboard(otherUser.path());
        const auto otherEmulator = std::make_shared<KeyboardEmulator>(other, other, other, other);
        const QList<QString> shared { QStringLiteral("\u00e4\u00f6\u00fc\u00df"), QStringLiteral("\u00e9\u00e8\u00ea"),
            QStringLiteral("\u00e5\u00f8\u00e6\u00e4") };
        for (const QString& characters : shared) {
            QVERIFY(focusEmpty(*m_qt, QStringLiteral("us")));
            QCOMPARE(typeInto(*m_qt, { { "text", characters } }, otherEmulator), 0);
            QTRY_COMPARE_WITH_TIMEOUT(m_qt->text(), characters, 10000);
            QVERIFY(focusEmpty(*m_xlib, QStringLiteral("us")));
            m_xlib->stallAt(1, 3000);
            QTRY_VERIFY(m_xlib->settled());
            const QString text = characters.repeated(8);
            QCOMPARE(typeInto(*m_xlib, { { "text", text } }), 0);
            QTRY_COMPARE_WITH_TIMEOUT(m_xlib->text(), text, 15000);
        }
    }

    // A start puts back what a run that crashed left (its keycodes, and the locks it lifted) while
    // another typist on the display, another user's, types a long text with the same characters: the
    // text arrives whole and as typed, and the locks come back once it is done.
    void aRestoreDuringAnotherTypistsTextLosesNothing()
    {
        QVERIFY(useLayout(QStringLiteral("gr")));
        setLocks(true);
        const auto unlock = qScopeGuard([this] { setLocks(false); });
        const unsigned int lockedBefore = lockedModifiers();
        QTemporaryDir crashed;
        QVERIFY(makeRuntime(crashed));
        const QString letters = QStringLiteral("abcdefgh");
        QVERIFY(crashMidText(crashed.path(), letters.repeated(2000), keymap()));
        QCOMPARE(lockedModifiers(), 0u);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        typedIntoWindow();

        // The next start of the crashed run's program, in a process of its own as another user's is,
        // comes while the text is being typed into this test's window.
        QProcess restart;
        startTypingProcess(restart, crashed.path(), { QStringLiteral("--start") });
        const QString text = letters.repeated(2500);
        QCOMPARE(typeNow({ { "text", text } }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(restart.state(), QProcess::NotRunning, 30000);
        QCOMPARE(restart.exitCode(), 0);
        QVERIFY(QDir(crashed.path()).isEmpty());
        QCOMPARE(waitForTyped(text.size()), text);
        QCOMPARE(lockedModifiers(), lockedBefore);
    }

    // A keycode that a crashed run bound and the user bound to a key of their own since (F20 on a
    // spare keycode) is the user's: the next start leaves it as the user set it, and clears the others.
    void aKeycodeBoundSinceTheRecordIsLeftAlone()
    {
        QVERIFY(useLayout(QStringLiteral("gr")));
        const QList<KeySym> keymapBefore = keymap();
        QTemporaryDir crashed;
        QVERIFY(makeRuntime(crashed));
        QVERIFY(crashMidText(crashed.path(), QStringLiteral("abcdefgh").repeated(2000), keymapBefore));
        const QList<int> left = keycodesOf(XK_a) + keycodesOf(XK_b);
        QCOMPARE(left.size(), 2);
        KeySym users[1] = { XK_F20 };
        XChangeKeyboardMapping(m_display, left[0], 1, users, 1);
        XSync(m_display, False);
        const auto clear = qScopeGuard([this, &left] {
            KeySym nothing[1] = { NoSymbol };
            XChangeKeyboardMapping(m_display, left[0], 1, nothing, 1);
            XSync(m_display, False);
        });

        const auto restarted = startKeyboard(crashed.path());
        QCOMPARE(keycodesOf(XK_F20), QList<int> { left[0] });
        QVERIFY(keycodesOf(XK_b).isEmpty());
        QVERIFY(keycodesOf(XK_h).isEmpty());
    }

    void aRecordOfWhatWeNeverChangeChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("layout"); // "session" for the session's own
        QTest::addColumn<QString>("locks");
        QTest::addColumn<QString>("key"); // "spare": a keycode the layout leaves empty, bound by the test
        QTest::newRow("a keycode beyond X's, taken as 44 before") << QByteArray("session") << "2"
                                                                  << "300";
        QTest::newRow("a key the layout makes") << QByteArray("session") << "0"
                                                << "a";
        QTest::newRow("all eight modifiers") << QByteArray("session") << "255"
                                             << "";
        QTest::newRow("modifiers no key locks") << QByteArray("session") << "5"
                                                << "";
        QTest::newRow("another layout's spare key") << QByteArray("evdev\0pc105\0de\0\0", 16) << "0"
                                                    << "spare";
    }

    // A record left by a run that has ended, but naming what typing never changes: a key of the layout,
    // a keycode X has not, locks no key of the layout sets, or keys of a layout that is not the
    // session's. A start changes nothing of the keyboard for it.
    void aRecordOfWhatWeNeverChangeChangesNothing()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, locks);
        QFETCH(QString, key);
        QVERIFY(useLayout(QStringLiteral("us")));
        int code = key.toInt();
        // What the record says was bound there: what the keycode holds, where it holds anything.
        KeySym keysym = XK_a;
        if (key == u"a") {
            code = keycodesOf(XK_a).value(0);
        } else if (key == u"spare") {
            keysym = XK_F35;
            code = keycodesOf(NoSymbol).value(0);
            KeySym bound[1] = { XK_F35 };
            XChangeKeyboardMapping(m_display, code, 1, bound, 1);
            XSync(m_display, False);
        }
        QVERIFY(key.isEmpty() || code != 0);
        const auto unlockAll = [this] {
            XkbLockModifiers(m_display, XkbUseCoreKbd, 0xff, 0);
            XSync(m_display, False);
        };
        unlockAll();
        const auto putBack = qScopeGuard([this, unlockAll] {
            unlockAll();
            useLayout(QStringLiteral("us"));
        });
        const QList<KeySym> keymapBefore = keymap();
        const unsigned int lockedBefore = lockedModifiers();

        // A run that has ended: its process id names no process now.
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"), QStringList {});
        QVERIFY(ended.waitForStarted());
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        const Atom rules = XInternAtom(m_display, "_XKB_RULES_NAMES", False);
        if (layout == "session") {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(m_display, DefaultRootWindow(m_display), rules, 0, 1024, False, XA_STRING, &type,
                &format, &items, &after, &data);
            layout = QByteArray(reinterpret_cast<const char*>(data), int(items));
            XFree(data);
        }
        QByteArray text = "writer " + QByteArray::number(gone) + " 1\nlayout " + layout.toHex() + "\nlocks "
            + locks.toLatin1() + '\n';
        if (!key.isEmpty()) {
            text += "key " + QByteArray::number(code) + ' ' + QByteArray::number(quint64(keysym)) + '\n';
        }
        const QString record = recordPath();
        QFile file(record);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();

        platform::X11Keyboard started(g_display);
        QCOMPARE(lockedModifiers(), lockedBefore);
        QCOMPARE(keymap(), keymapBefore);
        QVERIFY(!QFile::exists(record));
    }

    void namedKeysOnEveryLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("reader");
        for (const char* layout : { "us", "de", "fr bepo", "us,ru@1" }) {
            for (const char* target : { "qt", "xlib" }) {
                QTest::addRow("%s: delete-all empties the field, %s", layout, target) << QString::fromLatin1(
                    layout) << QStringLiteral("delete-all") << QString() << QString::fromLatin1(target);
                QTest::addRow("%s: delete takes the last character, %s", layout, target) << QString::fromLatin1(
                    layout) << QStringLiteral("delete") << QStringLiteral("ab\u00e9") << QString::fromLatin1(target);
            }
        }
    }

    void namedKeysOnEveryLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, key);
        QFETCH(QString, left);
        QFETCH(QString, reader);
        Reader& target = this->reader(reader);
        QVERIFY(focusEmpty(target, layout));
        target.setText(QStringLiteral("ab\u00e9c"));
        QTRY_VERIFY(target.settled());
        QCOMPARE(target.text(), QStringLiteral("ab\u00e9c"));
        QCOMPARE(typeInto(target, { { "key", key } }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), left, 10000);
    }

    void unknownKeysAreRefusedOnEveryLayout()
    {
        for (const QString& layout : { QStringLiteral("us"), QStringLiteral("de") }) {
            QVERIFY(focusEmpty(*m_qt, layout));
            QCOMPARE(typeInto(*m_qt, { { "key", "tab" } }), -64);
        }
    }

    // A layout whose every keycode has symbols leaves none to bind: a character it has no key for
    // fails the whole text, before any of it is typed.
    void aCharacterNoKeyCanMakeFailsTheText()
    {
        QVERIFY(useLayout(QStringLiteral("us")));
        const auto restore = qScopeGuard([this] { useLayout(QStringLiteral("us")); });
        fillEmptyKeycodes();
        QVERIFY(focusEmpty(*m_qt, QStringLiteral("us")));
        QCOMPARE(typeInto(*m_qt, { { "text", QStringLiteral("a\u03a9") } }), -1);
        // Typed, the first character would be in the field before the next text's.
        QCOMPARE(typeInto(*m_qt, { { "text", QStringLiteral("z") } }), 0);
        QTRY_COMPARE(m_qt->text(), QStringLiteral("z"));
    }

    void aPressThatCannotBeMadeIsLoggedAsAnError_data()
    {
        QTest::addColumn<QString>("keyboard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        const QString noEvent = QStringLiteral("Failed to create keyboard event.");
        QTest::newRow("no connection that can post") << "no display"
                                                     << "a"
                                                     << "No event source";
        QTest::newRow("no key makes Shift") << "no Shift_L"
                                            << "A" << noEvent;
        QTest::newRow("no key makes the shifted key") << "no grave"
                                                      << "~" << noEvent;
        QTest::newRow("no keycode left to bind") << "no empty keycode"
                                                 << "\u03a9" << noEvent;
    }

    // Each failure is one error line of the emulator's logger, and nothing reaches the window.
    void aPressThatCannotBeMadeIsLoggedAsAnError()
    {
        QFETCH(QString, keyboard);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QVERIFY(useLayout(QStringLiteral("us")));
        const auto restore = qScopeGuard([this] { useLayout(QStringLiteral("us")); });
        std::shared_ptr<KeyboardEmulator> emulator = m_emulator;
        if (keyboard == u"no display") {
            // A display name Xlib cannot even parse: no connection is ever made.
            auto unconnected = std::make_shared<platform::X11Keyboard>(QStringLiteral("no-display"));
            QVERIFY(!unconnected->isConnected());
            emulator = std::make_shared<KeyboardEmulator>(unconnected, unconnected, unconnected, unconnected);
        } else if (keyboard == u"no Shift_L") {
            removeKeysym(XK_Shift_L);
        } else if (keyboard == u"no grave") {
            removeKeysym(XK_grave);
        } else {
            fillEmptyKeycodes();
        }
        LogStore::shared().clear();
        const auto anyFocus = [](const platform::DesktopAutomation::FocusOwner&) { return true; };
        QCOMPARE(test::await(emulator->type(text, anyFocus)), KeyboardEmulator::Outcome::failed);
        const QString category = QMLogger::websocket().category();
        QCOMPARE(test::logLines(category, LogLevel::Error), QStringList { line });
        QCOMPARE(test::logLines(category), QStringList { line });
        QCOMPARE(typedIntoWindow(), QString());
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
    // What the keyboard records of its changes goes to a runtime folder of the test's own.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    TestX11Typing test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestX11Typing.moc"
