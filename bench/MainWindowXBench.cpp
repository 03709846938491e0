// The main window as a user meets it: the application in a new process, on an X server, typed at
// through the server. The program starts an Xvfb of its own (Xvfb must be installed; DISPLAY is not
// used) and the demo's fake web service and Bluetooth adapter, types the demo account's password at
// the window's gate, and then, for a vault of 10,000 and one of 100,000 items, each in a program and
// keyring of its own (or the count given: `MainWindowXBench 10000`), prints the processor time of
// the window's thread (from /proc, so that everything the thread does counts) from a key sent to the
// server until the list's pixels on the server changed:
//   a letter typed as soon as the list shows the vault's items      <= 10 ms (10,000), <= 60 ms (100,000)
//   a letter typed once the window is idle                          the same goals
// (Backspace after each is printed without a goal; other counts print no goal.) The first letter
// goes the moment the rows reach the screen, into the search field that Ctrl+F asked for while the
// vault loaded. Then, with the sidebar showing the account's fob in range, the fob advertises as a
// fob on a desk does:
//   one advertisement that changes nothing on screen               <= 0.5 ms of the window's thread
// taken as the window thread's time over the 150 ms after it, less the median of the same look
// without one. A figure a row could not take (no answer, a fob not recognised, a difference below
// zero) is "not judged".
//
// `MainWindowXBench --imported ROWS` (100,000 when no count follows) measures instead a later start of
// a vault the import wrote: the application imports the largest CSV file of that many rows into the
// demo's vault in a process of its own (offscreen, `--quit-after-import`), which leaves the items'
// summaries cached for the next start; then it starts again on the X server and the password is typed
// at its gate. From the password's Return until the window is idle with the items opened, the window
// is pinged through the server as a window manager pings it (_NET_WM_PING, which Qt answers in the
// window thread's event loop), from a thread of this program of its own, a ping 10 ms after the last
// one or once it is answered:
//   the window thread's longest stall (the longest wait for an answer)   <= 250 ms
//
// The application's bridge listens on fixed loopback ports: where another instance holds them, this
// one retries now and then, on the window's thread. For figures of the window alone, run the program
// in a network namespace of its own: `unshare -n sh -c 'ip link set lo up; bench/MainWindowXBench'`.
// QUILLMAR_BENCH_APP names another build's program to measure instead (two versions in one sitting);
// QUILLMAR_BENCH_SHOTS a folder for screenshots of what was measured; QUILLMAR_BENCH_VERBOSE prints
// what the program waits for.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include "app/Composition/CoreRegistrations.h"
#include "bench/BenchApplicationRun.h"
#include "bench/LargestImportFile.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/KeyMode.h"
#include "core/KeyDevices/SerialNumber.h"
#include "platform/Keychain/KeychainFactory.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/demo/DemoService.h"
#include "tests/support/demo/radio/DemoRadio.h"

// Last: Xlib's macros (None, Bool, Status, KeyPress) stay out of everything included before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace quillmar;

namespace {

constexpr int AnswerTimeoutMs = 5000;
constexpr int WarmUpAdvertisements = 5;
constexpr int Advertisements = 15;
constexpr int AdvertisementLookMs = 150;
constexpr double AdvertisementGoalMs = 0.5;
constexpr double StallGoalMs = 250;
constexpr int PingIntervalMs = 10;

// The program measured: this build's, or the one QUILLMAR_BENCH_APP names (another build's, so that
// two versions are measured in one sitting).
QString applicationPath()
{
    const QString chosen = qEnvironmentVariable("QUILLMAR_BENCH_APP");
    return chosen.isEmpty() ? QStringLiteral(QUILLMAR_APP) : chosen;
}

// Serves this thread's events (the fake web service and the demo radio live on it) for `ms`.
void serveFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves events until `done` holds, looking every `stepMs`; false when `timeoutMs` passed first.
bool serveUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 20)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        serveFor(stepMs);
    }
    return true;
}

// The processor time the process's main thread (the window's) has used, in milliseconds, as the
// scheduler counts it; negative once the process is gone.
double windowThreadMs(qint64 pid)
{
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
}

// Waits until the window's thread used less than `busiestMs` in a `quietMs`-long stretch: the window
// finished what it was doing (work done a part at a time, such as the search's warm-up, keeps it
// busier), and the timers that wake it now and then are apart.
bool waitUntilQuiet(qint64 pid, int quietMs, int timeoutMs, double busiestMs = 1.0)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const double before = windowThreadMs(pid);
        serveFor(quietMs);
        const double after = windowThreadMs(pid);
        if (before < 0 || after < 0 || clock.elapsed() > timeoutMs) {
            return false;
        }
        if (qEnvironmentVariableIsSet("QUILLMAR_BENCH_VERBOSE")) {
            std::fprintf(stderr, "window thread: %.2f ms in %d ms\n", after - before, quietMs);
        }
        if (after - before < busiestMs) {
            return true;
        }
    }
}

// This program's client of the X server: finds the application's window, reads its pixels and sends
// keys as a keyboard would (XTest), so the window gets them as it gets a user's.
class XClient {
public:
    explicit XClient(const QString& display)
        : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
    {
    }
    ~XClient()
    {
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // The largest viewable top-level window of process `pid` (Qt names its process on each), or 0.
    ::Window windowOf(qint64 pid)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            return 0;
        }
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        ::Window best = 0;
        int bestArea = 0;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes {};
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable) {
                continue;
            }
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(
                    m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                    == Success
                && data) {
                const bool ours = items == 1 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
                if (ours && attributes.width * attributes.height > bestArea) {
                    best = children[i];
                    bestArea = attributes.width * attributes.height;
                }
            }
        }
        if (children) {
            XFree(children);
        }
        return best;
    }

    QRect geometry(::Window window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_display, window, &attributes);
        return { attributes.x, attributes.y, attributes.width, attributes.height };
    }

    // The keyboard's focus on `window`, as a click on it gives it (there is no window manager).
    void focus(::Window window)
    {
        const QRect area = geometry(window);
        XTestFakeMotionEvent(m_display, -1, area.center().x(), area.center().y(), CurrentTime);
        XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }

    // A click of the first button at `point` of the screen.
    void click(const QPoint& point)
    {
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    // A key pressed and released, with Shift or Control held around it when asked.
    void key(KeySym symbol, KeySym modifier = NoSymbol)
    {
        const KeyCode modifierCode = modifier == NoSymbol ? 0 : XKeysymToKeycode(m_display, modifier);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (modifierCode) {
            XTestFakeKeyEvent(m_display, modifierCode, True, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (modifierCode) {
            XTestFakeKeyEvent(m_display, modifierCode, False, CurrentTime);
        }
        XFlush(m_display);
    }

    // Letters, digits and '-' (what the demo's password holds) on the server's U.S. keymap.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            if (c == u'-') {
                key(XK_minus);
            } else if (c.isUpper()) {
                key(KeySym(c.toLower().unicode()), XK_Shift_L);
            } else {
                key(KeySym(c.unicode()));
            }
        }
    }

    // The screen's pixels in `area`, as the server holds them now.
    QByteArray pixels(const QRect& area)
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x(), area.y(), unsigned(area.width()),
            unsigned(area.height()), AllPlanes, ZPixmap);
        if (!image) {
            return {};
        }
        QByteArray bytes(image->data, qsizetype(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return bytes;
    }

    // With QUILLMAR_BENCH_SHOTS naming a folder, the whole screen as `name`.png there, to see what the
    // figures were taken of.
    void shot(const char* name)
    {
        const QString folder = qEnvironmentVariable("QUILLMAR_BENCH_SHOTS");
        if (folder.isEmpty()) {
            return;
        }
        Screen* screen = DefaultScreenOfDisplay(m_display);
        const QRect area(0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
        const QByteArray bytes = pixels(area);
        if (bytes.size() >= qsizetype(area.width()) * area.height() * 4) {
            QImage(reinterpret_cast<const uchar*>(bytes.constData()), area.width(), area.height(),
                bytes.size() / area.height(), QImage::Format_RGB32)
                .save(folder + u'/' + QLatin1String(name) + u".png");
        }
    }

private:
    Display* m_display;
};

// Pings `window` through the X server as a window manager does (_NET_WM_PING), over a connection of
// its own from a thread of its own, one ping at a time: the next goes `PingIntervalMs` after the last
// one went, or as soon as that one is answered, whichever is later. Qt answers a ping in the window
// thread's event loop, so the wait for an answer is how long that thread could not answer anything.
// The probe's own thread keeps its figures apart from this program's, whose thread serves the fake
// web service.
class PingProbe {
public:
    PingProbe(const QString& display, ::Window window)
        : m_display(display.toLocal8Bit())
        , m_window(window)
        , m_thread([this] { run(); })
    {
    }
    ~PingProbe() { stop(); }
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    // Ends the pings; a ping still unanswered counts with its wait so far.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // The waits for the answers, in milliseconds, once stopped.
    const std::vector<double>& waits() const { return m_waits; }

private:
    void run()
    {
        Display* display = XOpenDisplay(m_display.constData());
        if (!display) {
            return;
        }
        // A window gone meanwhile is no reason to end this program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
        // Qt sends its answer to the root window, to the clients that watch its structure.
        XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
        using Clock = std::chrono::steady_clock;
        long serial = 0;
        while (!m_stop) {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = m_window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = ++serial;
            event.xclient.data.l[2] = long(m_window);
            XSendEvent(display, m_window, False, NoEventMask, &event);
            XFlush(display);
            const Clock::time_point sent = Clock::now();
            bool answered = false;
            while (!answered && !m_stop) {
                while (!answered && XPending(display) > 0) {
                    XEvent answer {};
                    XNextEvent(display, &answer);
                    answered = answer.type == ClientMessage && answer.xclient.message_type == protocols
                        && answer.xclient.data.l[0] == long(ping) && answer.xclient.data.l[1] == serial;
                }
                if (!answered) {
                    pollfd readable { ConnectionNumber(display), POLLIN, 0 };
                    ::poll(&readable, 1, 2);
                }
            }
            m_waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            // With QUILLMAR_BENCH_VERBOSE, when each long wait began (CLOCK_MONOTONIC, as `perf record -k
            // CLOCK_MONOTONIC` stamps its samples), to find in a profile what the window thread did.
            if (m_waits.back() > StallGoalMs / 2 && qEnvironmentVariableIsSet("QUILLMAR_BENCH_VERBOSE")) {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::fprintf(stderr, "stall %.0f ms from %.6f\n", m_waits.back(),
                    double(now.tv_sec) + double(now.tv_nsec) / 1e9 - m_waits.back() / 1e3);
            }
            std::this_thread::sleep_until(sent + std::chrono::milliseconds(PingIntervalMs));
        }
        XCloseDisplay(display);
    }

    QByteArray m_display;
    ::Window m_window;
    std::atomic<bool> m_stop { false };
    std::vector<double> m_waits;
    std::thread m_thread;
};

// One keystroke's figure: the window thread's processor time from the key to the first look at the
// server that found the watched pixels changed (read after that look, so it is not short of the paint).
struct Answer {
    double threadMs = -1;
    double wallMs = -1;
};

std::optional<Answer> keystroke(XClient& x, qint64 pid, const QRect& watched, KeySym symbol)
{
    const QByteArray before = x.pixels(watched);
    QElapsedTimer clock;
    const double threadBefore = windowThreadMs(pid);
    clock.start();
    x.key(symbol);
    while (clock.elapsed() < AnswerTimeoutMs) {
        const bool changed = x.pixels(watched) != before;
        const double threadNow = windowThreadMs(pid);
        if (changed) {
            return Answer { threadNow - threadBefore, double(clock.nsecsElapsed()) / 1e6 };
        }
        // The fake web service and the radio live on this thread.
        QCoreApplication::processEvents();
    }
    return std::nullopt;
}

// The list's part of the window: below the toolbar (whose search field echoes the letter and blinks
// its cursor), inside the list's column, which the main window lays out from about a quarter to about
// half of its width, between the sidebar (whose key status an advertisement changes) and the item.
QRect listArea(const QRect& window)
{
    const int top = window.y() + 80;
    return QRect(window.x() + window.width() * 27 / 100, top, window.width() * 20 / 100,
        window.y() + window.height() - top - 10);
}

// How many lines of `area` (its pixels as `XClient::pixels` read them, 32 bits each) cross a sharp edge
// at least four times: text and pictures do, a gradient does not.
int sharpLines(const QByteArray& bytes, const QRect& area)
{
    if (area.height() <= 0 || bytes.size() < qsizetype(area.width()) * area.height() * 4) {
        return 0;
    }
    const qsizetype line = bytes.size() / area.height();
    int sharp = 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto* pixel = reinterpret_cast<const uchar*>(bytes.constData() + y * line);
        int edges = 0;
        for (int x = 1; x < area.width(); ++x) {
            const uchar* left = pixel + 4 * (x - 1);
            const uchar* right = pixel + 4 * x;
            edges += std::abs(left[0] - right[0]) + std::abs(left[1] - right[1]) + std::abs(left[2] - right[2]) > 96;
        }
        sharp += edges >= 4;
    }
    return sharp;
}

struct Row {
    QString name;
    std::optional<double> ms;
    double goal = 0;
    // Why there is no figure.
    QString missing = QStringLiteral("no answer within %1 ms").arg(AnswerTimeoutMs);
};

// A figure the row could not take (no answer, or a difference below nothing, which the noise it
// was taken against made) is "not judged", never "met".
void printRow(const Row& row)
{
    if (!row.ms) {
        std::printf(
            "  %-58s   (%s)%s\n", qPrintable(row.name), qPrintable(row.missing), row.goal > 0 ? "  not judged" : "");
    } else if (row.goal > 0) {
        std::printf("  %-58s %8.2f ms  goal <= %g ms: %s\n", qPrintable(row.name), *row.ms, row.goal,
            *row.ms < 0               ? "not judged"
                : *row.ms <= row.goal ? "met"
                                      : "MISSED");
    } else {
        std::printf("  %-58s %8.2f ms\n", qPrintable(row.name), *row.ms);
    }
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the application offscreen to its end; false (the reason printed) when it did not end well in 15
// minutes.
bool runOffscreen(const QStringList& arguments, const QProcessEnvironment& base, const QString& password)
{
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    const std::optional<QByteArray> output
        = benchRunApplication(applicationPath(), arguments, environment, password, 15 * 60 * 1000);
    if (!output) {
        std::printf(
            "not measured: %s %s did not end well\n", qPrintable(applicationPath()), qPrintable(arguments.join(u' ')));
        return false;
    }
    if (qEnvironmentVariableIsSet("QUILLMAR_BENCH_VERBOSE")) {
        std::fprintf(stderr, "%s", output->constData());
    }
    return true;
}

// One new process of the application over a vault of `items` items; false when it could not be
// measured (the reason printed). With `importedRows`, the vault is the demo's own with that many rows
// of the largest CSV file imported first, and the figure is the window thread's longest stall through
// the later start (see the top of this file).
bool measure(int items, int importedRows = 0)
{
    const test::DemoSeed seed = test::DemoSeed::make(items);
    test::DemoService service(seed);
    const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
    service.storeSignedInUser(platform::makeKeychain(KeychainServices::Application.toString(), accessGroup));

    test::PrivateXServer server;
    if (const std::optional<QString> failure = server.start(QStringLiteral("1400x900x24"))) {
        std::printf("not measured: %s\n", qPrintable(*failure));
        return false;
    }
    if (qEnvironmentVariableIsSet("QUILLMAR_BENCH_VERBOSE")) {
        std::fprintf(stderr, "X server %s\n", qPrintable(server.display()));
    }
    XClient x(server.display());
    if (!x.isOpen()) {
        std::printf("not measured: no connection to %s\n", qPrintable(server.display()));
        return false;
    }

    // The account's fob on the demo's Bluetooth adapter (BlueZ's, faked on this session's bus), silent
    // until the advertisements' figure. Its key is the one the service agreed for the account, which
    // the seed does not hold.
    test::DemoRadio radio(QDBusConnection::sessionBus());
    const test::DemoSeed& account = service.seed();
    const std::optional<SerialNumber> serial = SerialNumber::fromString(account.fobSerial);
    if (!serial || !radio.bluez().start()) {
        std::printf("not measured: the demo's Bluetooth adapter did not start\n");
        return false;
    }
    radio.addFob(account.fobName, *serial, EncryptionKey(AESKey(account.fobKey)), KeyMode::unlocking);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QUILLMAR_SERVER_BASE_URL"), service.web().baseUrl());
    environment.insert(QStringLiteral("QUILLMAR_SERVER_TIMEOUT"), QStringLiteral("30"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
    QTemporaryDir importFolder;
    if (importedRows > 0) {
        const QString file = importFolder.filePath(QStringLiteral("passwords.csv"));
        writeLargest(file, LargestFile::longCells, importedRows);
        // The import reloads the vault before it quits: the next start finds the items' summaries.
        if (!runOffscreen({ QStringLiteral("--demo"), QStringLiteral("--quit-after-import"), file }, environment,
                seed.vaulted.password)) {
            return false;
        }
    }
    QProcess app;
    // The later start is measured until the vault's items opened, which the vault's log tells.
    QByteArray vaultLog;
    if (importedRows > 0) {
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
            QStringLiteral("*.debug=false;*.info=false;com.quillmar.quillmarGo.Vault.info=true"));
        app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QObject::connect(&app, &QProcess::readyReadStandardError, &app, [&app, &vaultLog] {
            const QByteArray lines = app.readAllStandardError();
            vaultLog += lines;
            if (qEnvironmentVariableIsSet("QUILLMAR_BENCH_VERBOSE")) {
                std::fputs(lines.constData(), stderr);
            }
        });
    } else {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    app.setProcessEnvironment(environment);
    app.start(applicationPath(), { QStringLiteral("--demo") });
    if (!app.waitForStarted()) {
        std::printf("not measured: the application did not start\n");
        return false;
    }
    const qint64 pid = app.processId();
    const auto stop = qScopeGuard([&app] {
        app.terminate();
        if (!app.waitForFinished(5000)) {
            app.kill();
            app.waitForFinished();
        }
    });

    ::Window window = 0;
    if (!serveUntil([&] { return (window = x.windowOf(pid)) != 0; }, 30000)) {
        std::printf("not measured: the main window did not show\n");
        return false;
    }
    if (!waitUntilQuiet(pid, 300, 30000)) {
        std::printf("not measured: the main window never went idle after it showed\n");
        return false;
    }
    // The gate asks for the account's password; its field has the focus.
    x.focus(window);
    x.type(seed.vaulted.password);
    std::optional<PingProbe> probe;
    if (importedRows > 0) {
        probe.emplace(server.display(), window);
    }
    x.key(XK_Return);
    const QRect toolbar(x.geometry(window).topLeft(), QSize(x.geometry(window).width(), 60));
    const QByteArray gateToolbar = x.pixels(toolbar);

    // The list shows the vault's items once its column fills with rows of pictures and text: most
    // lines of the list's part then cross sharp edges, which the gate, the loading view and the
    // window's gradient backdrop do not.
    const auto listShows = [&] {
        const QRect area = listArea(x.geometry(window));
        const QByteArray bytes = x.pixels(area);
        const int lines = sharpLines(bytes, area);
        if (qEnvironmentVariableIsSet("QUILLMAR_BENCH_VERBOSE")) {
            std::fprintf(stderr, "list area %d of %d lines sharp\n", lines, area.height());
        }
        return lines > area.height() / 3;
    };
    // The user reaches for the search field while the vault loads: Ctrl+F, again now and then, since
    // the window may not show the field yet. The letter goes the moment the rows reach the screen,
    // while the window is still busy with its first paints.
    QElapsedTimer sinceSearchKey;
    sinceSearchKey.start();
    const auto searchReadyAndListShows = [&] {
        if (x.pixels(toolbar) != gateToolbar && sinceSearchKey.elapsed() >= 100) {
            x.key(XK_f, XK_Control_L);
            sinceSearchKey.restart();
        }
        return listShows();
    };
    if (!serveUntil(probe ? std::function<bool()>(listShows) : searchReadyAndListShows, 120000, 5)) {
        std::printf("not measured: the list did not show the vault's items\n");
        return false;
    }
    if (probe) {
        // Until the items opened and the window is idle again, having taken them. Answering the pings
        // keeps its thread a little busy of itself.
        const auto opened = [&vaultLog] { return vaultLog.contains("Decoded ") && vaultLog.endsWith('\n'); };
        const bool quiet = serveUntil(opened, 300000) && waitUntilQuiet(pid, 500, 300000, 10.0);
        probe->stop();
        x.shot("later-start");
        std::vector<double> waits = probe->waits();
        std::sort(waits.begin(), waits.end(), std::greater<>());
        const auto over = std::count_if(waits.begin(), waits.end(), [](double ms) { return ms > StallGoalMs; });
        std::printf(
            "\nA later start of the demo vault with %d items the import wrote, the window %dx%d on %s (Xvfb):\n",
            importedRows, x.geometry(window).width(), x.geometry(window).height(), qPrintable(server.display()));
        printRow({ QStringLiteral("longest stall of the window's thread, Return to items opened"),
            waits.empty() || !quiet ? std::nullopt : std::optional(waits.front()), StallGoalMs,
            quiet ? QStringLiteral("no answer to any ping")
                  : QStringLiteral("the items never opened, or the window never went idle") });
        if (waits.size() >= 3) {
            std::printf("  (the next longest %.0f ms and %.0f ms; %lld of %zu pings waited over %.0f ms)\n", waits[1],
                waits[2], static_cast<long long>(over), waits.size(), StallGoalMs);
        }
        // How many items the start opened: fewer than the import wrote when it did not store them all.
        if (const qsizetype at = vaultLog.indexOf("Decoded "); at >= 0) {
            std::printf("  (the vault's log: %s)\n", vaultLog.mid(at, vaultLog.indexOf('\n', at) - at).constData());
        }
        return quiet;
    }
    // The rows may come with the toolbar in one paint, before any Ctrl+F reached the field: a click on
    // the field (at the toolbar's right end) makes sure of it. Its work, when the window has not done it
    // by then, falls into the letter's figure.
    const QRect frame = x.geometry(window);
    const QRect watched = listArea(frame);
    x.click(QPoint(frame.x() + frame.width() - 125, frame.y() + 34));
    const std::optional<Answer> first = keystroke(x, pid, watched, XK_b);
    x.shot("first-letter");

    std::printf("\n%d items, the window %dx%d on %s (Xvfb):\n", items, x.geometry(window).width(),
        x.geometry(window).height(), qPrintable(server.display()));
    const double goal = items == 10000 ? 10.0 : items == 100000 ? 60.0 : 0.0;
    printRow({ QStringLiteral("letter as soon as the list shows"),
        first ? std::optional(first->threadMs) : std::nullopt, goal });
    serveFor(200);
    const std::optional<Answer> firstBack = keystroke(x, pid, watched, XK_BackSpace);
    printRow({ QStringLiteral("Backspace"), firstBack ? std::optional(firstBack->threadMs) : std::nullopt, 0 });

    if (!waitUntilQuiet(pid, 500, 120000)) {
        std::printf("not measured: the window never went idle\n");
        return false;
    }
    const std::optional<Answer> settled = keystroke(x, pid, watched, XK_b);
    x.shot("idle-letter");
    printRow({ QStringLiteral("letter once idle"), settled ? std::optional(settled->threadMs) : std::nullopt, goal });
    serveFor(200);
    waitUntilQuiet(pid, 300, 30000);
    const std::optional<Answer> settledBack = keystroke(x, pid, watched, XK_BackSpace);
    printRow({ QStringLiteral("Backspace once idle"), settledBack ? std::optional(settledBack->threadMs) : std::nullopt,
        0 });

    // The fob comes near: its first advertisements change its status in the sidebar. Then more, each
    // followed by a short look at the window's thread, in turn with the same look without one: the
    // window's own timers fall into either alike, and the medians set them aside.
    const QRect sidebar(frame.x(), frame.y() + 80, frame.width() / 4, frame.height() - 90);
    const QByteArray searching = x.pixels(sidebar);
    for (int i = 0; i < WarmUpAdvertisements; ++i) {
        radio.tick();
        serveFor(1000);
    }
    x.shot("advertising");
    // A fob the application does not recognise leaves the sidebar searching: its advertisements would
    // cost the window next to nothing, a figure of no use.
    const bool recognised = x.pixels(sidebar) != searching;
    if (!recognised) {
        std::printf("  (the sidebar did not change at the fob's advertisements: the fob was not recognised)\n");
    }
    const auto threadOver = [&](const std::function<void()>& step) {
        const double before = windowThreadMs(pid);
        step();
        serveFor(AdvertisementLookMs);
        return windowThreadMs(pid) - before;
    };
    std::vector<double> withOne;
    std::vector<double> without;
    // A whole second apart, so that what the window does every half second (the search field's
    // cursor blinks) falls alike into both looks.
    for (int i = 0; i < Advertisements; ++i) {
        without.push_back(threadOver([] {}));
        serveFor(1000 - AdvertisementLookMs);
        withOne.push_back(threadOver([&] { radio.tick(); }));
        serveFor(1000 - AdvertisementLookMs);
    }
    const double idle = median(without);
    // The largest look with an advertisement is set beside the largest without one: work the window does
    // now and then on its own falls into either.
    std::printf("  (the window thread without an advertisement: median %.2f ms, largest %.2f ms, per %d ms)\n", idle,
        *std::max_element(without.begin(), without.end()), AdvertisementLookMs);
    const auto recognisedOnly = [recognised](double ms) { return recognised ? std::optional(ms) : std::nullopt; };
    const QString unrecognised = QStringLiteral("the fob was not recognised");
    printRow({ QStringLiteral("advertisement of a near fob, nothing new (median of %1)").arg(Advertisements),
        recognisedOnly(median(withOne) - idle), AdvertisementGoalMs, unrecognised });
    printRow({ QStringLiteral("  the same, largest"),
        recognisedOnly(*std::max_element(withOne.begin(), withOne.end()) - idle), 0, unrecognised });
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    int importedRows = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--imported") == 0) {
            importedRows = i + 1 < argc && std::atoi(argv[i + 1]) > 0 ? std::atoi(argv[++i]) : 100000;
        } else if (std::strcmp(argv[i], test::InsideThrowawayKeyringFlag) != 0) {
            counts.push_back(std::max(1, std::atoi(argv[i])));
        }
    }
    if (importedRows > 0) {
        return test::runInThrowawayKeyring(argc, argv, [importedRows](int count, char** arguments) {
            QCoreApplication application(count, arguments);
            return measure(test::DemoSeed::DefaultOwnedItems, importedRows) ? 0 : 1;
        });
    }
    if (counts.empty()) {
        counts = { 10000, 100000 };
    }
    if (counts.size() > 1) {
        // Each count in a program of its own, with a keyring and a home of its own: the application
        // meets each vault as a first start.
        QCoreApplication application(argc, argv);
        std::printf("The main window through an X server: processor time of the window's thread from a key sent\n"
                    "to the server until the list's pixels changed there; a fob's advertisements.\n");
        std::fflush(stdout);
        int failed = 0;
        for (const int items : counts) {
            failed += QProcess::execute(QCoreApplication::applicationFilePath(), { QString::number(items) }) != 0;
        }
        return failed == 0 ? 0 : 1;
    }
    return test::runInThrowawayKeyring(argc, argv, [items = counts.front()](int count, char** arguments) {
        QCoreApplication application(count, arguments);
        return measure(items) ? 0 : 1;
    });
}
