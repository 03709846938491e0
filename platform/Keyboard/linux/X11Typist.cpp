#include "platform/Keyboard/linux/X11Typist.h"

#include <algorithm>
#include <thread>

#include <xkbcommon/xkbcommon.h>

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStandardPaths>

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

Q_DECLARE_LOGGING_CATEGORY(lcKeyboard)

namespace quillmar::platform {

namespace {

using namespace std::chrono_literals;
using TypingResult = DesktopAutomation::TypingResult;

// Presses made under one grab of the server, with one look at the focus: the other clients wait no
// longer than these take the server.
constexpr qsizetype PressesPerGrab = 8;
// After a change of keymap every client fetches the new one in requests that each wait for the server:
// between two grabs the server is left to them for at least as long as it was held, and at least this.
constexpr auto UngrabbedBetweenBatches = 1ms;

// The keysym to bind for a character: its legacy keysym where it has one, as the layouts use them.
KeySym keysymOfCharacter(char32_t character)
{
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
    return keysym != XKB_KEY_NoSymbol ? KeySym(keysym) : KeySym(0x01000000 + character);
}

} // namespace

X11Typist::X11Typist()
    : m_pings(m_x)
    , m_spares(m_x, m_pings, m_record)
    , m_layout(m_x)
    , m_focus(m_x)
    , m_locks(m_x)
{
}

bool X11Typist::open(const QByteArray& name)
{
    if (!m_x.open(name)) {
        return false;
    }
    Display* display = m_x.display();
    // The answers to the pings after a text come to the root, sent to the window manager: some
    // toolkits send them to the clients that watch the root's structure, others its children's.
    XSelectInput(display, m_x.root(), StructureNotifyMask | SubstructureNotifyMask);
    m_locks.open();
    m_record = TypingRecord(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QStringLiteral("/quillmar-typing-") + QString::fromLocal8Bit(XDisplayString(display)));
    restoreLeftovers();
    if (m_x.hasXkb()) {
        // The typing thread learns the layout anew only after these; the locks it changes itself.
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
        constexpr unsigned long keymapChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, keymapChanges, keymapChanges);
    }
    return true;
}

void X11Typist::restoreLeftovers()
{
    const std::optional<TypingRecord::Contents> left = m_record.takeLeftovers();
    if (!left) {
        // Locks that a typist of another user lifted before it ended mid-text are put back all the same.
        m_locks.handOver(0);
        return;
    }
    Display* display = m_x.display();
    // Typing lifts only locks a key can set: a record naming others is not what a text left. Should
    // another typist be in a text, the locks are put back when it ends, not in its midst.
    const bool locks = left->locks != 0 && (left->locks & ~m_locks.lockable()) == 0;
    m_locks.handOver(locks ? left->locks : 0);
    // Typing binds only keycodes the session's layout leaves empty, while it is the session's, and a
    // keycode is cleared only while it holds what the record says was bound: one bound since is
    // someone else's (the user's, or another typist's in its midst). The look and the clearing are
    // one under a grab of the server.
    int cleared = 0;
    if (left->layout == m_x.layoutNames()) {
        const QList<int> empty = X11KeyLayout::keycodesEmptyIn(left->layout);
        XGrabServer(display);
        for (const TypingRecord::Binding& key : left->keys) {
            if (empty.contains(key.code) && m_x.keycodeHolds(KeyCode(key.code), key.keysym)) {
                KeySym nothing[2] = { NoSymbol, NoSymbol };
                XChangeKeyboardMapping(display, key.code, 2, nothing, 1);
                ++cleared;
            }
        }
        XUngrabServer(display);
    }
    XSync(display, False);
    qCInfo(lcKeyboard,
        "Keyboard: an earlier run left the keyboard changed while typing; put back %s and %d of its %d keys",
        locks ? "its locks" : "no locks", cleared, int(left->keys.size()));
}

std::optional<X11SpareKeys::Clock::duration> X11Typist::releaseSpareKeys(
    std::optional<X11SpareKeys::Clock::duration> age)
{
    const auto next = m_spares.unbind(age);
    XSync(m_x.display(), False);
    return next;
}

TypingResult X11Typist::type(
    const QList<DesktopAutomation::Stroke>& strokes, const DesktopAutomation::FocusRule& rule, bool* pressedSpare)
{
    using Stroke = X11KeyLayout::Stroke;
    using Modifier = KeySynthesizer::Modifier;
    Display* display = m_x.display();
    // Typed with the locks lifted: Caps Lock would turn a capital made with Shift to lower case, and
    // readers change the case of what a spare key makes by it; Num Lock moves the keypad's levels.
    // The layout as learned for the last text, unless the server told of a change since.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify || (m_x.xkbEventBase() && event.type == m_x.xkbEventBase())) {
            m_layout.forget();
        }
        m_pings.note(event);
    }
    if (!m_layout.learn(0u, &m_spares)) {
        qCWarning(lcKeyboard, "Keyboard: the X server did not describe its keyboard");
        return TypingResult::failed;
    }
    m_record.setLayout(m_x.layoutNames());
    struct Step {
        Stroke stroke;
        KeySym spare = NoSymbol;
    };
    QList<Step> steps;
    QList<KeySym> spares;
    for (const DesktopAutomation::Stroke& wanted : strokes) {
        Step step;
        if (wanted.modifier != Modifier::none) {
            const Stroke* modifier = m_layout.strokeFor(wanted.modifier == Modifier::shift ? XK_Shift_L : XK_Control_L);
            if (!modifier) {
                return TypingResult::failed;
            }
            step.stroke.modifiers.append(modifier->code);
        }
        const Stroke* key = wanted.character != 0 ? m_layout.strokeForCharacter(wanted.character)
                                                  : m_layout.strokeFor(KeySym(wanted.keysym));
        if (key) {
            step.stroke.code = key->code;
            for (const KeyCode level : key->modifiers) {
                if (!step.stroke.modifiers.contains(level)) {
                    step.stroke.modifiers.append(level);
                }
            }
        } else if (wanted.character == 0 && wanted.modifier != Modifier::none) {
            // What a modifier does to a key bound for the purpose depends on the reader.
            return TypingResult::failed;
        } else {
            step.spare = wanted.character != 0 ? keysymOfCharacter(wanted.character) : KeySym(wanted.keysym);
            if (!spares.contains(step.spare)) {
                spares.append(step.spare);
            }
        }
        steps.append(step);
    }
    const quint64 changesBefore = m_spares.changes();
    if (!m_spares.bind(spares)) {
        return TypingResult::failed;
    }
    // Bindings are cleared a while after their last press, or after their making when never pressed.
    const auto bound = std::chrono::steady_clock::now();
    for (const KeySym keysym : std::as_const(spares)) {
        X11SpareKeys::SpareKey* spare = m_spares.boundTo(keysym);
        spare->lastPress = std::max(spare->lastPress, bound);
        *pressedSpare = true;
    }
    // Whether the text changed the keymap, which every client fetches anew.
    const bool keymapChanged = m_spares.changes() != changesBefore;
    for (Step& step : steps) {
        if (step.spare != NoSymbol) {
            step.stroke.code = m_spares.boundTo(step.spare)->code;
        }
    }

    // Lifted for every typist on the display at once, and put back once the last one's text is done.
    const unsigned int lifted = m_locks.lift();
    if (lifted) {
        m_record.setLocks(lifted);
        m_record.save();
    }
    const auto finish = qScopeGuard([&] {
        // Every press has reached the server before the locks come back.
        XSync(display, False);
        m_locks.putBack();
        if (lifted) {
            m_record.setLocks(0);
            m_record.save();
        }
    });
    // The window last found to be the rule's, watched for its end: while the focus stays on it and it
    // has not been destroyed, no other window can have its id, and its owner need not be asked again. A
    // destruction before the focus question is in the queue once its answer is.
    Window allowedWindow = None;
    QList<Window> allowedAncestors;
    m_focus.startText();
    // The window that took the text's presses on spare keys, pinged once the text is done so that
    // their bindings change only once it has read them.
    Window pressedIn = None;
    QList<Window> pressedInAncestors;
    const auto pingReader = qScopeGuard([&] {
        if (pressedIn != None) {
            m_spares.awaitReading(spares, m_pings.ask(pressedIn, pressedInAncestors));
        }
    });
    // The windows watched, no longer once the text is done: whatever they go through is not read until
    // the next text.
    QList<Window> watched;
    const auto unwatch = qScopeGuard([&] {
        if (watched.isEmpty()) {
            return;
        }
        // While the server is held, a window without a destruction in the queue is alive.
        XGrabServer(display);
        XSync(display, False);
        for (const Window window : std::as_const(watched)) {
            XEvent destroyed;
            if (!XCheckTypedWindowEvent(display, window, DestroyNotify, &destroyed)) {
                XSelectInput(display, window, NoEventMask);
            }
        }
        XUngrabServer(display);
    });
    for (qsizetype first = 0; first < steps.size(); first += PressesPerGrab) {
        const qsizetype end = std::min(steps.size(), first + PressesPerGrab);
        // Nobody else's request runs between the question for the focus and the presses, but the server
        // still carries out a client's end, which takes its windows and reverts the focus: the focus is
        // held on the checked window for the presses, to go nowhere should it end.
        const auto grabbed = std::chrono::steady_clock::now();
        XGrabServer(display);
        Window focus = None;
        int revert = RevertToNone;
        XGetInputFocus(display, &focus, &revert);
        XEvent destroyed;
        if (allowedWindow != None && XCheckTypedWindowEvent(display, allowedWindow, DestroyNotify, &destroyed)) {
            watched.removeOne(allowedWindow);
            allowedWindow = None;
        }
        bool allowed = focus != None && focus == allowedWindow;
        if (!allowed) {
            const std::optional<DesktopAutomation::FocusOwner> owner = m_x.ownerOf(focus);
            allowed = owner && rule(*owner);
            allowedWindow = allowed ? focus : None;
            allowedAncestors = allowed ? m_x.ancestorsOf(focus) : QList<Window> {};
            if (allowed && !watched.contains(focus)) {
                // Should the window be gone already, the error is quiet and the hold below fails.
                XSelectInput(display, focus, StructureNotifyMask);
                watched.append(focus);
            }
        }
        const bool held = allowed && m_focus.hold(focus);
        for (qsizetype i = first; held && i < end; ++i) {
            m_x.tap(steps[i].stroke.code, steps[i].stroke.modifiers);
        }
        // Also after a hold that failed: the window may have ended just after it held the focus.
        const bool kept = allowed && m_focus.release(focus, revert, allowedAncestors);
        allowed = held && kept;
        XUngrabServer(display);
        // Sent at once, our next grab would reach the server along with this ungrab, and nobody else
        // would be served in between: waiting for the server lets the other clients' requests (the
        // window's own drawing among them) in before ours.
        XSync(display, False);
        if (held) {
            for (qsizetype i = first; i < end; ++i) {
                if (steps[i].spare != NoSymbol) {
                    m_spares.boundTo(steps[i].spare)->lastPress = std::chrono::steady_clock::now();
                    pressedIn = focus;
                    pressedInAncestors = allowedAncestors;
                }
            }
        }
        if (!allowed) {
            return TypingResult::stopped;
        }
        if (keymapChanged && end < steps.size()) {
            std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
                UngrabbedBetweenBatches, std::chrono::steady_clock::now() - grabbed));
        }
    }
    return TypingResult::typed;
}

} // namespace quillmar::platform
