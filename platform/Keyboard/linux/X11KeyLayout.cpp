#include "platform/Keyboard/linux/X11KeyLayout.h"

#include <algorithm>
#include <bit>

#include <xkbcommon/xkbcommon.h>

#include <QScopeGuard>

#include "platform/Keyboard/linux/X11KeyboardConnection.h"
#include "platform/Keyboard/linux/X11SpareKeys.h"

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace quillmar::platform {

namespace {

// The group a key takes its symbols from while `group` is active, as the server chooses it for keys
// with fewer groups; -1 for a key without symbols.
int groupOfKey(XkbDescPtr xkb, KeyCode code, int group)
{
    const int count = XkbKeyNumGroups(xkb, code);
    if (count == 0) {
        return -1;
    }
    if (group < count) {
        return group;
    }
    const unsigned char info = XkbKeyGroupInfo(xkb, code);
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange:
        return count - 1;
    case XkbRedirectIntoRange:
        return XkbOutOfRangeGroupNumber(info) < count ? XkbOutOfRangeGroupNumber(info) : 0;
    default:
        return group % count;
    }
}

// The level of a key of `type` while the modifiers `mods` are in effect.
int levelOf(const XkbKeyTypeRec& type, unsigned int mods)
{
    const unsigned int relevant = mods & type.mods.mask;
    for (int i = 0; i < type.map_count; ++i) {
        if (type.map[i].active && type.map[i].mods.mask == relevant) {
            return type.map[i].level;
        }
    }
    return 0;
}

bool emptyKey(XkbDescPtr xkb, KeyCode code)
{
    const KeySym* symbols = XkbKeySymsPtr(xkb, code);
    const int count = XkbKeyNumSyms(xkb, code);
    return std::all_of(symbols, symbols + count, [](KeySym keysym) { return keysym == NoSymbol; });
}

} // namespace

X11KeyLayout::X11KeyLayout(X11KeyboardConnection& x)
    : m_x(x)
{
}

bool X11KeyLayout::noteXkbEvent(const XEvent& event)
{
    m_known = false;
    const auto* xkbEvent = reinterpret_cast<const XkbEvent*>(&event);
    return xkbEvent->any.xkb_type == XkbNewKeyboardNotify
        || (xkbEvent->any.xkb_type == XkbStateNotify && (xkbEvent->state.changed & XkbGroupStateMask));
}

bool X11KeyLayout::learn(std::optional<unsigned int> locked, X11SpareKeys* spares)
{
    if (m_known) {
        return true;
    }
    Display* display = m_x.display();
    XkbDescPtr map
        = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (!map) {
        return false;
    }
    const auto freeMap = qScopeGuard([map] { XkbFreeKeyboard(map, XkbAllComponentsMask, True); });
    XkbStateRec state {};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success || !map->map || !map->server) {
        return false;
    }
    const unsigned int lockedMods = locked.value_or(state.locked_mods);
    // What a keycode the layout leaves empty makes was bound by someone: another program typing as we
    // do, which clears or rebinds it whenever its text is done, or the user. Never typed through.
    const QByteArray names = m_x.layoutNames();
    if (names != m_namesEmptyKnown) {
        m_emptyInLayout = keycodesEmptyIn(names);
        m_namesEmptyKnown = names;
    }
    const int minCode = map->min_key_code;
    const int maxCode = map->max_key_code;

    if (spares) {
        spares->noteKeymap([map, minCode, maxCode](KeyCode code) -> std::optional<KeySym> {
            if (code < minCode || code > maxCode) {
                return std::nullopt;
            }
            if (emptyKey(map, code)) {
                return NoSymbol;
            }
            return XkbKeySymEntry(map, code, 0, 0);
        });
    }

    // The keys that choose a level: Shift and the level-three and level-five shifts, by the modifiers
    // their action sets.
    struct LevelKey {
        unsigned int mods;
        KeyCode code;
    };
    QList<LevelKey> levelKeys;
    for (int code = minCode; code <= maxCode; ++code) {
        const int group = groupOfKey(map, KeyCode(code), state.group);
        if (group < 0 || !XkbKeyHasActions(map, code)) {
            continue;
        }
        const KeySym keysym = XkbKeySymEntry(map, code, 0, group);
        if (keysym != XK_Shift_L && keysym != XK_Shift_R && keysym != XK_ISO_Level3_Shift
            && keysym != XK_ISO_Level5_Shift) {
            continue;
        }
        const XkbAction* action = XkbKeyActionEntry(map, code, 0, group);
        if (action->type != XkbSA_SetMods) {
            continue;
        }
        unsigned int mods = action->mods.mask;
        if (action->mods.flags & XkbSA_UseModMapMods) {
            mods |= map->map->modmap[code];
        }
        const bool known = std::any_of(
            levelKeys.cbegin(), levelKeys.cend(), [mods](const LevelKey& key) { return key.mods == mods; });
        if (mods != 0 && !known) {
            levelKeys.append({ mods, KeyCode(code) });
        }
    }

    m_byKeysym.clear();
    m_byCharacter.clear();
    QList<KeyCode> emptyKeys;
    const auto offer = [](auto& table, auto key, const Stroke& stroke) {
        const auto found = table.constFind(key);
        if (found == table.cend() || stroke.cost < found->cost) {
            table.insert(key, stroke);
        }
    };
    for (int code = minCode; code <= maxCode; ++code) {
        if (spares && spares->holds(code)) {
            continue;
        }
        if (emptyKey(map, KeyCode(code))) {
            emptyKeys.append(KeyCode(code));
            continue;
        }
        if (m_emptyInLayout.contains(code)) {
            continue;
        }
        const int group = groupOfKey(map, KeyCode(code), state.group);
        const XkbKeyTypeRec& type = *XkbKeyKeyType(map, code, group);
        const int width = XkbKeyGroupWidth(map, code, group);
        // Every choice of level keys to hold, and the level the key then has with the locks.
        for (unsigned int chosen = 0; chosen < (1u << levelKeys.size()); ++chosen) {
            Stroke stroke { KeyCode(code), {}, 0 };
            unsigned int mods = lockedMods;
            for (int i = 0; i < levelKeys.size(); ++i) {
                if (chosen & (1u << i)) {
                    stroke.modifiers.append(levelKeys[i].code);
                    mods |= levelKeys[i].mods;
                }
            }
            const int level = levelOf(type, mods);
            const KeySym keysym = level < width ? XkbKeySymEntry(map, code, level, group) : NoSymbol;
            if (keysym == NoSymbol) {
                continue;
            }
            // Fewer keys held first, and the main keys before the keypad's, whose level also follows
            // Num Lock.
            stroke.cost = std::popcount(chosen) * 2 + (IsKeypadKey(keysym) ? 16 : 0);
            offer(m_byKeysym, keysym, stroke);
            const char32_t character = xkb_keysym_to_utf32(xkb_keysym_t(keysym));
            if (character >= 0x20 && character != 0x7f) {
                offer(m_byCharacter, character, stroke);
            }
        }
    }
    if (spares) {
        // The highest keycodes first: the ones least likely to be on a real keyboard.
        std::reverse(emptyKeys.begin(), emptyKeys.end());
        spares->offerEmptyKeys(std::move(emptyKeys));
    }
    m_known = true;
    return true;
}

QList<int> X11KeyLayout::keycodesEmptyIn(const QByteArray& names)
{
    // rules, model, layouts, variants, options: NUL-separated.
    const QList<QByteArray> parts = names.split('\0');
    if (parts.size() < 5) {
        return {};
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) {
        return {};
    }
    const auto freeContext = qScopeGuard([context] { xkb_context_unref(context); });
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
    const xkb_rule_names rules { parts[0].constData(), parts[1].constData(), parts[2].constData(), parts[3].constData(),
        parts[4].constData() };
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        return {};
    }
    const auto freeKeymap = qScopeGuard([keymap] { xkb_keymap_unref(keymap); });
    QList<int> empty;
    for (xkb_keycode_t code = 8; code <= 255; ++code) {
        bool symbols = false;
        for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts_for_key(keymap, code) && !symbols;
             ++layout) {
            for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, code, layout) && !symbols;
                 ++level) {
                const xkb_keysym_t* keysyms = nullptr;
                symbols = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &keysyms) > 0;
            }
        }
        if (!symbols) {
            empty.append(int(code));
        }
    }
    return empty;
}

const X11KeyLayout::Stroke* X11KeyLayout::strokeFor(KeySym keysym) const
{
    if (const auto found = m_byKeysym.constFind(keysym); found != m_byKeysym.cend()) {
        return &*found;
    }
    return strokeForCharacter(xkb_keysym_to_utf32(xkb_keysym_t(keysym)));
}

const X11KeyLayout::Stroke* X11KeyLayout::strokeForCharacter(char32_t character) const
{
    const auto found = m_byCharacter.constFind(character);
    return found != m_byCharacter.cend() ? &*found : nullptr;
}

} // namespace quillmar::platform
