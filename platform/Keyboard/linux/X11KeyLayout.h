#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>

union _XEvent;

namespace quillmar::platform {

class X11KeyboardConnection;
class X11SpareKeys;

// What the active group's keys make with the modifiers locked now (or with none, for typing, which
// lifts them), learned anew after any change of the keymap, the group or the locks: the cheapest press
// for each keysym and each character, by the key and the level keys (Shift, the level-three and
// level-five shifts) held for it. Only the layout's own keys count: a keycode the layout the session
// names leaves empty holds someone's binding (another program that types through spare keycodes, which
// it clears or rebinds when it will), never pressed for what it makes now.
class X11KeyLayout {
public:
    using KeyCode = unsigned char;
    using KeySym = unsigned long;

    // A press making one keysym: the key, and the modifier keys held for its level.
    struct Stroke {
        KeyCode code = 0;
        QList<KeyCode> modifiers;
        int cost = 0;
    };

    explicit X11KeyLayout(X11KeyboardConnection& x);

    // Forgets the layout after the server told of a change to the keymap, the group or the locks;
    // true when the layout or the active group changed.
    bool noteXkbEvent(const _XEvent& event);
    void forget() { m_known = false; }

    // Learns the active group's keys as they are with the modifiers `locked` locked (the ones locked
    // now when not given), unless known already. With `spares`, their keycodes are left out, they
    // hear of the keymap, and the keymap's other empty keycodes are offered to them.
    bool learn(std::optional<unsigned int> locked = std::nullopt, X11SpareKeys* spares = nullptr);

    // The key that makes `keysym`, or a keysym the layout spells otherwise (a Unicode keysym for a
    // legacy one) found by its character.
    const Stroke* strokeFor(KeySym keysym) const;
    const Stroke* strokeForCharacter(char32_t character) const;

    // The keycodes that the layout the XKB names `names` (`_XKB_RULES_NAMES`, NUL-separated) make leaves
    // without symbols; none for names that make no layout.
    static QList<int> keycodesEmptyIn(const QByteArray& names);

private:
    X11KeyboardConnection& m_x;
    // The keycodes the session's layout leaves empty, for the layout names they were found for.
    QByteArray m_namesEmptyKnown;
    QList<int> m_emptyInLayout;
    bool m_known = false;
    QHash<KeySym, Stroke> m_byKeysym;
    QHash<char32_t, Stroke> m_byCharacter;
};

} // namespace quillmar::platform
