#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QList>

namespace quillmar::platform {

class TypingRecord;
class X11KeyboardConnection;
class X11ReaderPings;

// The keycodes that the layout leaves empty, bound by us to one keysym at a time for the characters
// no key of the layout makes.
//
// A client reads the new keymap only when it handles the notice of the change, and a client of Xlib
// reads it as it stands then, for every key event it has not handled yet: a keycode bound anew, or
// cleared, while such a client still holds presses of its previous binding makes them read as the
// new one. So every key a text needs is bound before its first press and none is bound again within a
// text; a text takes empty keycodes first, and a binding another text left only when none is empty.
// Such a binding changes only once the window that took its presses has read them: after a text on
// spare keys the window is pinged (`X11ReaderPings`), and the answer, or the window's end, tells that
// it has. A text waits up to `AnswerWait` for the answer it needs and is refused without it; bindings
// are cleared once `Release` has passed since their last press and the answer is there. A window
// that takes no pings cannot tell: its keys stay bound, and a text that needs their keycodes is
// refused at once, until it ends. After `AnswerLimit` a program that has not answered is taken to
// hang, and its keys are freed. Binding the same character again reuses its key without a change of
// keymap. Every change is recorded (`TypingRecord`) before it is made.
class X11SpareKeys {
public:
    using KeyCode = unsigned char;
    using KeySym = unsigned long;
    using Clock = std::chrono::steady_clock;

    static constexpr auto AnswerWait = std::chrono::seconds(3);
    static constexpr auto AnswerLimit = std::chrono::seconds(30);
    static constexpr auto Release = std::chrono::seconds(2);
    // How many times a text looks for other keycodes when the ones it chose were bound by another
    // program meanwhile.
    static constexpr int ClaimAttempts = 4;

    struct SpareKey {
        KeyCode code = 0;
        // None (0) while the key is empty.
        KeySym keysym = 0;
        Clock::time_point lastPress {};
        // The ask (`X11ReaderPings`) whose answer tells that its last presses were read; 0 once they
        // are.
        long awaitedPing = 0;
    };

    X11SpareKeys(X11KeyboardConnection& x, X11ReaderPings& pings, TypingRecord& record);

    // The key bound to `keysym`, if any.
    SpareKey* boundTo(KeySym keysym);
    bool holds(int code) const;
    // Counts the changes of the keymap made here.
    quint64 changes() const { return m_changes; }

    // After the keymap was read anew: forgets the bindings that it took away or gave to a key of its
    // own. `bindingOf` tells what a keycode holds now: nothing for a keycode out of the keymap's
    // range, None for an empty one, else its first keysym.
    void noteKeymap(const std::function<std::optional<KeySym>(KeyCode)>& bindingOf);
    // The keymap's empty keycodes, none of them ours, those to take first first.
    void offerEmptyKeys(QList<KeyCode> codes) { m_empty = std::move(codes); }

    // Binds a spare key to each of `keysyms` that has none, before any of them is pressed: an empty
    // one first, then the one whose binding was pressed longest ago, once its presses are read. False,
    // with nothing bound, when there are fewer spare keycodes than the keysyms need, or when a binding
    // to take over is not known to be read in time. A keycode is bound only while it still holds what
    // we know it to (nothing, or our own binding), and the keys already bound for `keysyms` only while
    // they still hold them: a keycode someone else bound meanwhile is theirs, and left alone.
    bool bind(const QList<KeySym>& keysyms);
    // Clears the bindings that nothing pressed for `age` and whose presses are read (all of them when
    // `age` is none), each only while its keycode still holds what we bound; one that holds anything
    // else is someone else's now, and forgotten. How long until the next one is due, if any is still
    // bound.
    std::optional<Clock::duration> unbind(std::optional<Clock::duration> age);
    // The presses of the keys bound to `keysyms` are read once the ask `id` is answered.
    void awaitReading(const QList<KeySym>& keysyms, long id);

private:
    // Forgets the pings that are answered.
    void takeAnswers();
    static bool pressesRead(const SpareKey& spare, Clock::time_point now);
    // Waits, off the window's thread, until the presses of `spare` are read; false when that is not
    // known by `deadline`.
    bool awaitPressesRead(const SpareKey& spare, Clock::time_point deadline);
    // Those of `keysyms` without a key, each once.
    QList<KeySym> unboundOf(const QList<KeySym>& keysyms);
    // The keys `bind` takes for `unbound`, those of the text's `keysyms` without one, by their place in
    // `m_keys` and in the order of `unbound`; none when there are not enough.
    std::optional<QList<qsizetype>> choose(const QList<KeySym>& unbound, const QList<KeySym>& keysyms);
    // Forgets the keys at `places` in `m_keys`: their keycodes are someone else's.
    void forgetKeys(QList<qsizetype> places);
    void record();

    X11KeyboardConnection& m_x;
    X11ReaderPings& m_pings;
    TypingRecord& m_record;
    QList<SpareKey> m_keys;
    // Empty keycodes not among `m_keys` yet.
    QList<KeyCode> m_empty;
    quint64 m_changes = 0;
};

} // namespace quillmar::platform
