#include "platform/Keyboard/linux/X11SpareKeys.h"

#include <poll.h>

#include <algorithm>
#include <functional>

#include <QLoggingCategory>

#include "platform/Keyboard/linux/TypingRecord.h"
#include "platform/Keyboard/linux/X11KeyboardConnection.h"
#include "platform/Keyboard/linux/X11ReaderPings.h"

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/Xlib.h>

Q_DECLARE_LOGGING_CATEGORY(lcKeyboard)

namespace quillmar::platform {

using namespace std::chrono_literals;

X11SpareKeys::X11SpareKeys(X11KeyboardConnection& x, X11ReaderPings& pings, TypingRecord& record)
    : m_x(x)
    , m_pings(pings)
    , m_record(record)
{
}

X11SpareKeys::SpareKey* X11SpareKeys::boundTo(KeySym keysym)
{
    const auto bound = std::find_if(
        m_keys.begin(), m_keys.end(), [keysym](const SpareKey& spare) { return spare.keysym == keysym; });
    return bound != m_keys.end() ? &*bound : nullptr;
}

bool X11SpareKeys::holds(int code) const
{
    return std::any_of(m_keys.cbegin(), m_keys.cend(), [code](const SpareKey& spare) { return spare.code == code; });
}

void X11SpareKeys::noteKeymap(const std::function<std::optional<KeySym>(KeyCode)>& bindingOf)
{
    for (auto spare = m_keys.begin(); spare != m_keys.end();) {
        const std::optional<KeySym> now = bindingOf(spare->code);
        if (now && *now == NoSymbol) {
            spare->keysym = NoSymbol;
            ++spare;
        } else if (now && *now == spare->keysym) {
            ++spare;
        } else {
            spare = m_keys.erase(spare);
        }
    }
}

void X11SpareKeys::takeAnswers()
{
    m_pings.takeAnswers(true);
    for (SpareKey& spare : m_keys) {
        if (spare.awaitedPing > 0 && !m_pings.waiting(spare.awaitedPing)) {
            spare.awaitedPing = 0;
        }
    }
}

bool X11SpareKeys::pressesRead(const SpareKey& spare, Clock::time_point now)
{
    return spare.awaitedPing == 0 || now - spare.lastPress >= AnswerLimit;
}

bool X11SpareKeys::awaitPressesRead(const SpareKey& spare, Clock::time_point deadline)
{
    takeAnswers();
    while (!pressesRead(spare, Clock::now())) {
        const auto now = Clock::now();
        // Only a ping is answered while the window runs.
        if (now >= deadline || !m_pings.pinged(spare.awaitedPing)) {
            return false;
        }
        pollfd socket { ConnectionNumber(m_x.display()), POLLIN, 0 };
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        ::poll(&socket, 1, int(std::min<qint64>(left.count() + 1, 100)));
        XEventsQueued(m_x.display(), QueuedAfterReading);
        takeAnswers();
    }
    return true;
}

void X11SpareKeys::record()
{
    QList<TypingRecord::Binding> bindings;
    for (const SpareKey& spare : std::as_const(m_keys)) {
        if (spare.keysym != NoSymbol) {
            bindings.append({ spare.code, quint32(spare.keysym) });
        }
    }
    m_record.setKeys(bindings);
    m_record.save();
}

void X11SpareKeys::forgetKeys(QList<qsizetype> places)
{
    std::sort(places.begin(), places.end(), std::greater<>());
    for (const qsizetype place : std::as_const(places)) {
        m_keys.removeAt(place);
    }
}

bool X11SpareKeys::bind(const QList<KeySym>& keysyms)
{
    // Another program may bind an empty keycode between our look at the keymap and our binding, as we
    // may: the keycodes are looked at again under a grab of the server, and bound in it. One taken
    // meanwhile is someone else's, and others are chosen in its place.
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        const QList<KeySym> unbound = unboundOf(keysyms);
        const std::optional<QList<qsizetype>> chosen = choose(unbound, keysyms);
        if (!chosen) {
            return false;
        }
        Display* display = m_x.display();
        XGrabServer(display);
        // The keys the text needs, already bound or to bind: each must hold what we know it to.
        QList<qsizetype> lost;
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            const bool needed = chosen->contains(i) || keysyms.contains(m_keys[i].keysym);
            if (needed && !m_x.keycodeHolds(m_keys[i].code, m_keys[i].keysym)) {
                lost.append(i);
            }
        }
        if (!lost.isEmpty()) {
            XUngrabServer(display);
            XFlush(display);
            qCInfo(lcKeyboard, "Keyboard: %d spare keycodes were bound by another program meanwhile", int(lost.size()));
            forgetKeys(lost);
            continue;
        }
        for (qsizetype i = 0; i < unbound.size(); ++i) {
            m_keys[chosen->at(i)].keysym = unbound[i];
            m_keys[chosen->at(i)].awaitedPing = 0;
        }
        if (!unbound.isEmpty()) {
            record();
            ++m_changes;
        }
        for (qsizetype i = 0; i < unbound.size(); ++i) {
            KeySym symbols[2] = { unbound[i], unbound[i] };
            XChangeKeyboardMapping(display, m_keys[chosen->at(i)].code, 2, symbols, 1);
        }
        XUngrabServer(display);
        XFlush(display);
        return true;
    }
    qCWarning(lcKeyboard, "Keyboard: other programs kept binding the spare keycodes this text needs; it is refused");
    return false;
}

QList<X11SpareKeys::KeySym> X11SpareKeys::unboundOf(const QList<KeySym>& keysyms)
{
    QList<KeySym> unbound;
    for (const KeySym keysym : keysyms) {
        if (!boundTo(keysym) && !unbound.contains(keysym)) {
            unbound.append(keysym);
        }
    }
    return unbound;
}

std::optional<QList<qsizetype>> X11SpareKeys::choose(const QList<KeySym>& unbound, const QList<KeySym>& keysyms)
{
    if (unbound.isEmpty()) {
        return QList<qsizetype> {};
    }
    // The keys to take, by their place in `m_keys`: the empty ones, then the least recently pressed of
    // those bound to other characters.
    QList<qsizetype> chosen;
    for (qsizetype i = 0; i < m_keys.size() && chosen.size() < unbound.size(); ++i) {
        if (m_keys[i].keysym == NoSymbol) {
            chosen.append(i);
        }
    }
    while (chosen.size() < unbound.size() && !m_empty.isEmpty()) {
        m_keys.append({ m_empty.takeFirst(), NoSymbol, {}, 0 });
        chosen.append(m_keys.size() - 1);
    }
    if (chosen.size() < unbound.size()) {
        QList<qsizetype> taken;
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i].keysym != NoSymbol && !keysyms.contains(m_keys[i].keysym)) {
                taken.append(i);
            }
        }
        if (taken.size() < unbound.size() - chosen.size()) {
            qCWarning(lcKeyboard, "Keyboard: %d characters have no key, and the layout leaves %d keycodes empty",
                int(keysyms.size()), int(m_keys.size()));
            return std::nullopt;
        }
        std::stable_sort(taken.begin(), taken.end(),
            [this](qsizetype a, qsizetype b) { return m_keys[a].lastPress < m_keys[b].lastPress; });
        const auto deadline = Clock::now() + AnswerWait;
        for (qsizetype i = 0; chosen.size() < unbound.size(); ++i) {
            // Off the window's thread, and before any focus check of this text.
            if (!awaitPressesRead(m_keys[taken[i]], deadline)) {
                if (m_pings.pinged(m_keys[taken[i]].awaitedPing)) {
                    qCWarning(
                        lcKeyboard, "Keyboard: a window has not read the keys of the last text; this one is refused");
                } else {
                    qCWarning(lcKeyboard,
                        "Keyboard: the window that took the last text's keys cannot tell when it has read them; "
                        "a text that needs their keycodes is refused until it ends, or for %d s",
                        int(std::chrono::seconds(AnswerLimit).count()));
                }
                return std::nullopt;
            }
            chosen.append(taken[i]);
        }
    }
    return chosen;
}

std::optional<X11SpareKeys::Clock::duration> X11SpareKeys::unbind(std::optional<Clock::duration> age)
{
    const auto now = Clock::now();
    if (age) {
        takeAnswers();
    }
    std::optional<Clock::duration> next;
    const auto later = [&next](Clock::duration wait) { next = std::min(next.value_or(wait), wait); };
    QList<qsizetype> due;
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        const SpareKey& spare = m_keys[i];
        if (spare.keysym == NoSymbol) {
            continue;
        }
        if (age) {
            if (now - spare.lastPress < *age) {
                later(spare.lastPress + *age - now);
                continue;
            }
            if (!pressesRead(spare, now)) {
                // Asked again shortly: an answer is read from the queue then; the end of a window that
                // takes no pings is looked for less often.
                later(std::chrono::duration_cast<Clock::duration>(m_pings.pinged(spare.awaitedPing) ? 100ms : 500ms));
                continue;
            }
        }
        due.append(i);
    }
    if (due.isEmpty()) {
        return next;
    }
    // A keycode is cleared only while it holds what we bound: one that holds anything else was bound
    // since by someone else (the user, or another program typing), who may be typing through it. The
    // look and the clearing are one under a grab of the server.
    Display* display = m_x.display();
    XGrabServer(display);
    QList<qsizetype> lost;
    for (const qsizetype i : std::as_const(due)) {
        SpareKey& spare = m_keys[i];
        if (!m_x.keycodeHolds(spare.code, spare.keysym)) {
            lost.append(i);
            continue;
        }
        KeySym nothing[2] = { NoSymbol, NoSymbol };
        XChangeKeyboardMapping(display, spare.code, 2, nothing, 1);
        spare.keysym = NoSymbol;
        spare.awaitedPing = 0;
    }
    XUngrabServer(display);
    XSync(display, False);
    if (!lost.isEmpty()) {
        qCInfo(
            lcKeyboard, "Keyboard: left %d spare keycodes bound, which someone else has bound since", int(lost.size()));
    }
    forgetKeys(lost);
    record();
    return next;
}

void X11SpareKeys::awaitReading(const QList<KeySym>& keysyms, long id)
{
    for (const KeySym keysym : keysyms) {
        if (SpareKey* spare = boundTo(keysym)) {
            spare->awaitedPing = id;
        }
    }
}

} // namespace quillmar::platform
