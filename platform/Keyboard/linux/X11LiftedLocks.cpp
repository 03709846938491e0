#include "platform/Keyboard/linux/X11LiftedLocks.h"

#include <QScopeGuard>

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quillmar::platform {

X11LiftedLocks::X11LiftedLocks(X11KeyboardConnection& x)
    : m_x(x)
{
}

bool X11LiftedLocks::open()
{
    Display* display = m_x.display();
    m_property = XInternAtom(display, "_QUILLMAR_LIFTED_LOCKS", False);
    // Never mapped: it only marks this connection's life.
    XSetWindowAttributes attributes {};
    m_window = XCreateWindow(display, m_x.root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    return m_window != 0;
}

unsigned int X11LiftedLocks::lockable() const
{
    // A key has as many actions as symbols: those are needed to read them.
    XkbDescPtr map = XkbGetMap(
        m_x.display(), XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (!map) {
        return 0;
    }
    const auto freeMap = qScopeGuard([map] { XkbFreeKeyboard(map, XkbAllComponentsMask, True); });
    unsigned int lockable = 0;
    for (int code = map->min_key_code; code <= map->max_key_code; ++code) {
        const XkbAction* actions = XkbKeyActionsPtr(map, code);
        for (int i = 0; i < XkbKeyNumActions(map, code); ++i) {
            if (actions[i].type == XkbSA_LockMods) {
                lockable |= actions[i].mods.mask;
                if (actions[i].mods.flags & XkbSA_UseModMapMods) {
                    lockable |= map->map->modmap[code];
                }
            }
        }
    }
    return lockable;
}

X11LiftedLocks::State X11LiftedLocks::read() const
{
    State state;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_x.display(), m_x.root(), m_property, 0, MaxTypists + 1, False, XA_CARDINAL, &type, &format,
            &items, &after, &data)
            == Success
        && data && format == 32 && type == XA_CARDINAL && items >= 1 && after == 0) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        state.lifted = values[0] & 0xff;
        for (unsigned long i = 1; i < items; ++i) {
            if (values[i] != 0 && !state.typists.contains(values[i]) && m_x.exists(values[i])) {
                state.typists.append(values[i]);
            }
        }
    }
    if (data) {
        XFree(data);
    }
    return state;
}

void X11LiftedLocks::write(const State& state) const
{
    Display* display = m_x.display();
    if (!state.typists.isEmpty()) {
        QList<unsigned long> values { state.lifted };
        values.append(state.typists);
        XChangeProperty(display, m_x.root(), m_property, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(values.constData()), int(values.size()));
        return;
    }
    XDeleteProperty(display, m_x.root(), m_property);
    // Between texts: whatever a typist lifted, the last one puts back, and only what a key locks.
    if (const unsigned int locks = state.lifted != 0 ? state.lifted & lockable() : 0) {
        XkbLockModifiers(display, XkbUseCoreKbd, locks, locks);
    }
}

unsigned int X11LiftedLocks::lift()
{
    Display* display = m_x.display();
    XGrabServer(display);
    State state = read();
    XkbStateRec now {};
    XkbGetState(display, XkbUseCoreKbd, &now);
    const unsigned int lifted = now.locked_mods;
    if (lifted) {
        XkbLockModifiers(display, XkbUseCoreKbd, lifted, 0);
    }
    state.lifted |= lifted;
    if (!state.typists.contains(m_window)) {
        state.typists.append(m_window);
    }
    // Beyond the most kept, the oldest are taken to have ended.
    while (state.typists.size() > MaxTypists) {
        state.typists.removeFirst();
    }
    write(state);
    XUngrabServer(display);
    XSync(display, False);
    return lifted;
}

void X11LiftedLocks::putBack()
{
    Display* display = m_x.display();
    XGrabServer(display);
    State state = read();
    state.typists.removeAll(m_window);
    write(state);
    XUngrabServer(display);
    XSync(display, False);
}

void X11LiftedLocks::handOver(unsigned int locks)
{
    Display* display = m_x.display();
    XGrabServer(display);
    State state = read();
    state.lifted |= locks;
    write(state);
    XUngrabServer(display);
    XSync(display, False);
}

} // namespace quillmar::platform
