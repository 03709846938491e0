#pragma once

#include <optional>

#include <QByteArray>
#include <QList>

#include "platform/Keyboard/DesktopAutomation.h"

// Xlib's own name of a connection; its headers stay out of ours (their macros clash with Qt's names).
struct _XDisplay;

namespace quillmar::platform {

// One connection to the X server of the session, as the keyboard uses it: the extensions it has, the
// names it asks about, and the windows' owners, ancestors and focus. Errors about windows that ended
// meanwhile are answers on it, not faults. Used by one thread at a time.
class X11KeyboardConnection {
public:
    // Xlib's resource ids and times, by value.
    using Window = unsigned long;
    using Atom = unsigned long;

    X11KeyboardConnection() = default;
    X11KeyboardConnection(const X11KeyboardConnection&) = delete;
    X11KeyboardConnection& operator=(const X11KeyboardConnection&) = delete;
    ~X11KeyboardConnection();

    // Connects to `name` (the environment's display when empty); false without a server there.
    bool open(const QByteArray& name);

    // Null until opened.
    _XDisplay* display() const { return m_display; }
    Window root() const { return m_root; }
    bool hasXTest() const { return m_xtest; }
    bool hasXRes() const { return m_xres; }
    bool hasXkb() const { return m_xkb; }
    // The first event number of XKB, 0 without it.
    int xkbEventBase() const { return m_xkbEventBase; }

    Atom rulesNames() const { return m_rulesNames; }
    Atom activeWindow() const { return m_activeWindow; }
    Atom supportingWmCheck() const { return m_supportingWmCheck; }
    Atom wmProtocols() const { return m_wmProtocols; }
    Atom netWmPing() const { return m_netWmPing; }

    // The process of the client that made `window`: X-Resource knows it for local clients, else the
    // window's own claim.
    std::optional<qint64> pidOf(Window window) const;
    // The value of a property of `window` that holds one 32-bit item of `type`.
    std::optional<unsigned long> longProperty(Window window, Atom property, Atom type) const;
    std::optional<Window> parentOf(Window window) const;
    // The child of the root that holds `window`.
    Window topLevel(Window window) const;
    // The windows that hold `window`, the closest first, up to the root.
    QList<Window> ancestorsOf(Window window) const;
    Window focusWindow() const;
    // The owner of `focus`; none for the root, PointerRoot, None and windows of no known process.
    std::optional<DesktopAutomation::FocusOwner> ownerOf(Window focus) const;
    // Whether a window manager runs: it names its check window on the root.
    bool hasWindowManager() const;
    // The top-level window that has the focus: as the window manager says (`_NET_ACTIVE_WINDOW`), or,
    // without one, the one holding the input focus. None when no window has it.
    std::optional<Window> activeTopLevel() const;
    // Asks for the top-level `window` to be activated: through the window manager, as a pager asks
    // (window managers obey those), or, without one, raised and given the input focus.
    void activate(Window window) const;
    // Whether `window` still exists.
    bool exists(Window window) const;
    bool viewable(Window window) const;
    // The XKB rules, model, layouts, variants and options the session's keymap was made from, as the
    // root's `_XKB_RULES_NAMES` holds them (NUL-separated).
    QByteArray layoutNames() const;

    // Whether keycode `code` makes `keysym` and nothing else, at any level or group (nothing at all for
    // none), as the server holds it now.
    bool keycodeHolds(unsigned char code, unsigned long keysym) const;

    // Presses and releases `code` through XTest with the keys `held` held down around it, in order.
    void tap(unsigned char code, const QList<unsigned char>& held) const;

    // The program a process runs, and the user it runs as.
    static std::optional<ExecutableIdentity> programOf(qint64 pid, uint* uid);

private:
    _XDisplay* m_display = nullptr;
    Window m_root = 0;
    Atom m_rulesNames = 0;
    Atom m_wmPid = 0;
    Atom m_activeWindow = 0;
    Atom m_supportingWmCheck = 0;
    Atom m_wmProtocols = 0;
    Atom m_netWmPing = 0;
    bool m_xtest = false;
    bool m_xres = false;
    bool m_xkb = false;
    int m_xkbEventBase = 0;
};

} // namespace quillmar::platform
