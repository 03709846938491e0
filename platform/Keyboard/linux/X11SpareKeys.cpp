#include "platform/Keyboard/linux/X11SpareKeys.h"

#include <poll.h>

#include <algorithm>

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
    QList<int> codes;
    for (const SpareKey& spare : std::as_const(m_keys)) {
        if (spare.keysym != NoSymbol) {
            codes.append(spare.code);
        }
    }
    m_record.setKeys(codes);
    m_record.save();
}

bool X11SpareKeys::bind(const QList<KeySym>& keysyms)
{
    QList<KeySym> unbound;
    for (const KeySym keysym : keysyms) {
        if (!boundTo(keysym)) {
            unbound.append(keysym);
        }
    }
    if (unbound.isEmpty()) {
        return true;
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
            return false;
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
                return false;
            }
            chosen.append(taken[i]);
        }
    }
    for (qsizetype i = 0; i < unbound.size(); ++i) {
        m_keys[chosen[i]].keysym = unbound[i];
        m_keys[chosen[i]].awaitedPing = 0;
    }
    record();
    ++m_changes;
    for (qsizetype i = 0; i < unbound.size(); ++i) {
        KeySym symbols[2] = { unbound[i], unbound[i] };
        XChangeKeyboardMapping(m_x.display(), m_keys[chosen[i]].code, 2, symbols, 1);
    }
    return true;
}

std::optional<X11SpareKeys::Clock::duration> X11SpareKeys::unbind(std::optional<Clock::duration> age)
{
    const auto now = Clock::now();
    if (age) {
        takeAnswers();
    }
    std::optional<Clock::duration> next;
    const auto later = [&next](Clock::duration wait) { next = std::min(next.value_or(wait), wait); };
    QList<KeyCode> cleared;
    for (SpareKey& spare : m_keys) {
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
        spare.keysym = NoSymbol;
        spare.awaitedPing = 0;
        cleared.append(spare.code);
    }
    for (const KeyCode code : std::as_const(cleared)) {
        KeySym nothing[2] = { NoSymbol, NoSymbol };
        XChangeKeyboardMapping(m_x.display(), code, 2, nothing, 1);
    }
    if (!cleared.isEmpty()) {
        XSync(m_x.display(), False);
        record();
    }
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
