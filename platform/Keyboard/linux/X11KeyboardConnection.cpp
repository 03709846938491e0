#include "platform/Keyboard/linux/X11KeyboardConnection.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include <QFile>

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

namespace quillmar::platform {

namespace {

constexpr unsigned long NoWindow = 0;

// Xlib hands the errors of every connection to one handler for the whole process, whose default ends
// it. A window of another client may be gone by the time a request of ours about it is carried out
// (the server carries out a client's end even while we hold it): on our connections such an error is
// an answer, not a fault; the others go to the handler that was there before.
std::mutex g_quietLock;
QList<Display*> g_quietDisplays;
XErrorHandler g_previousErrorHandler = nullptr;

int quietErrorHandler(Display* display, XErrorEvent* error)
{
    {
        const std::lock_guard lock(g_quietLock);
        if (g_quietDisplays.contains(display)) {
            return 0;
        }
    }
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

void quietenErrors(Display* display, bool quiet)
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_previousErrorHandler = XSetErrorHandler(quietErrorHandler); });
    const std::lock_guard lock(g_quietLock);
    if (quiet) {
        g_quietDisplays.append(display);
    } else {
        g_quietDisplays.removeAll(display);
    }
}

} // namespace

X11KeyboardConnection::~X11KeyboardConnection()
{
    if (m_display) {
        quietenErrors(m_display, false);
        XCloseDisplay(m_display);
    }
}

bool X11KeyboardConnection::open(const QByteArray& name)
{
    m_display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!m_display) {
        return false;
    }
    quietenErrors(m_display, true);
    m_root = DefaultRootWindow(m_display);
    m_rulesNames = XInternAtom(m_display, "_XKB_RULES_NAMES", False);
    m_wmPid = XInternAtom(m_display, "_NET_WM_PID", False);
    m_activeWindow = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_supportingWmCheck = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    m_wmProtocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_netWmPing = XInternAtom(m_display, "_NET_WM_PING", False);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    m_xtest = XTestQueryExtension(m_display, &event, &error, &major, &minor);
    m_xres = XResQueryExtension(m_display, &event, &error);
    int opcode = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    m_xkb = XkbQueryExtension(m_display, &opcode, &m_xkbEventBase, &error, &major, &minor);
    if (!m_xkb) {
        m_xkbEventBase = 0;
    }
    return true;
}

std::optional<qint64> X11KeyboardConnection::pidOf(Window window) const
{
    if (m_xres) {
        XResClientIdSpec clientId { window, XRES_CLIENT_ID_PID_MASK };
        long count = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds(m_display, 1, &clientId, &count, &values) == Success) {
            std::optional<qint64> pid;
            for (long i = 0; i < count && !pid; ++i) {
                const pid_t found = XResGetClientPid(&values[i]);
                if (found > 0) {
                    pid = found;
                }
            }
            XResClientIdsDestroy(count, values);
            if (pid) {
                return pid;
            }
        }
    }
    const std::optional<unsigned long> claimed = longProperty(window, m_wmPid, XA_CARDINAL);
    return claimed ? std::optional<qint64>(qint64(*claimed)) : std::nullopt;
}

std::optional<unsigned long> X11KeyboardConnection::longProperty(Window window, Atom property, Atom type) const
{
    Atom found = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(m_display, window, property, 0, 1, False, type, &found, &format, &items, &after, &data)
            == Success
        && data && items == 1 && format == 32) {
        // Xlib hands 32-bit items over as longs.
        value = *reinterpret_cast<unsigned long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return value;
}

std::optional<X11KeyboardConnection::Window> X11KeyboardConnection::parentOf(Window window) const
{
    Window rootReturn = NoWindow;
    Window parent = NoWindow;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, window, &rootReturn, &parent, &children, &count)) {
        return std::nullopt;
    }
    if (children) {
        XFree(children);
    }
    return parent;
}

X11KeyboardConnection::Window X11KeyboardConnection::topLevel(Window window) const
{
    while (window != NoWindow && window != m_root) {
        const std::optional<Window> parent = parentOf(window);
        if (!parent) {
            return NoWindow;
        }
        if (*parent == m_root) {
            return window;
        }
        window = *parent;
    }
    return NoWindow;
}

QList<X11KeyboardConnection::Window> X11KeyboardConnection::ancestorsOf(Window window) const
{
    QList<Window> ancestors;
    while (window != NoWindow && window != m_root) {
        const std::optional<Window> parent = parentOf(window);
        if (!parent) {
            break;
        }
        ancestors.append(*parent);
        window = *parent;
    }
    if (ancestors.isEmpty() || ancestors.constLast() != m_root) {
        ancestors.append(m_root);
    }
    return ancestors;
}

X11KeyboardConnection::Window X11KeyboardConnection::focusWindow() const
{
    Window focus = NoWindow;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus;
}

std::optional<DesktopAutomation::FocusOwner> X11KeyboardConnection::ownerOf(Window focus) const
{
    // PointerRoot and None: no window of anyone's has the focus; nor has the root.
    if (focus == NoWindow || focus == PointerRoot || focus == m_root) {
        return std::nullopt;
    }
    std::optional<qint64> pid = pidOf(focus);
    if (!pid) {
        const Window top = topLevel(focus);
        pid = top != NoWindow ? pidOf(top) : std::nullopt;
    }
    if (!pid) {
        return std::nullopt;
    }
    DesktopAutomation::FocusOwner owner;
    owner.pid = *pid;
    const std::optional<ExecutableIdentity> program = programOf(*pid, &owner.uid);
    if (!program) {
        return std::nullopt;
    }
    owner.program = *program;
    return owner;
}

bool X11KeyboardConnection::hasWindowManager() const
{
    return longProperty(m_root, m_supportingWmCheck, XA_WINDOW).has_value();
}

std::optional<X11KeyboardConnection::Window> X11KeyboardConnection::activeTopLevel() const
{
    const Window active = hasWindowManager() ? longProperty(m_root, m_activeWindow, XA_WINDOW).value_or(NoWindow)
                                             : topLevel(focusWindow());
    return active != NoWindow ? std::optional<Window>(active) : std::nullopt;
}

void X11KeyboardConnection::activate(Window window) const
{
    if (hasWindowManager()) {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = m_activeWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2; // from a pager-like program, which window managers obey
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else {
        XRaiseWindow(m_display, window);
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    }
    XFlush(m_display);
}

bool X11KeyboardConnection::exists(Window window) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, window, &attributes) != 0;
}

bool X11KeyboardConnection::viewable(Window window) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

QByteArray X11KeyboardConnection::layoutNames() const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QByteArray names;
    if (XGetWindowProperty(
            m_display, m_root, m_rulesNames, 0, 1024, False, XA_STRING, &type, &format, &items, &after, &data)
            == Success
        && data && format == 8) {
        names = QByteArray(reinterpret_cast<const char*>(data), int(items));
    }
    if (data) {
        XFree(data);
    }
    return names;
}

bool X11KeyboardConnection::keycodeHolds(unsigned char code, unsigned long keysym) const
{
    int perCode = 0;
    KeySym* symbols = XGetKeyboardMapping(m_display, code, 1, &perCode);
    if (!symbols) {
        // A keycode out of the server's range holds nothing.
        return keysym == NoSymbol;
    }
    const bool others
        = std::any_of(symbols, symbols + perCode, [keysym](KeySym s) { return s != NoSymbol && s != keysym; });
    const bool made = keysym == NoSymbol || std::find(symbols, symbols + perCode, KeySym(keysym)) != symbols + perCode;
    XFree(symbols);
    return !others && made;
}

void X11KeyboardConnection::tap(unsigned char code, const QList<unsigned char>& held) const
{
    for (const KeyCode modifier : held) {
        XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    }
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    for (auto it = held.crbegin(); it != held.crend(); ++it) {
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    }
}

std::optional<ExecutableIdentity> X11KeyboardConnection::programOf(qint64 pid, uint* uid)
{
    const QByteArray exe = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + QByteArrayLiteral("/exe");
    const QByteArray proc = QByteArrayLiteral("/proc/") + QByteArray::number(pid);
    struct stat file { };
    struct stat process { };
    if (::stat(exe.constData(), &file) != 0 || ::stat(proc.constData(), &process) != 0) {
        return std::nullopt;
    }
    *uid = process.st_uid;
    return ExecutableIdentity { QFile::symLinkTarget(QString::fromLocal8Bit(exe)), quint64(file.st_dev),
        quint64(file.st_ino) };
}

} // namespace quillmar::platform
