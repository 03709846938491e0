#pragma once

#include <functional>

#include <QtGlobal>

namespace quillmar::platform {

// One key event of the session as a listener hears it: a key going down or up, or a modifier key
// changing which modifiers are held.
struct KeyEvent {
    // Numbered so that a set of types fits a 64-bit mask.
    enum class Type { keyDown = 10, keyUp = 11, flagsChanged = 12 };
    enum Modifier : quint32 { shift = 0x1, control = 0x2, alternate = 0x4, super = 0x8 };

    Type type = Type::keyDown;
    quint32 keysym = 0;
    // The modifiers held once the event has happened.
    quint32 modifiers = 0;
};

// Hears the key events of the whole session without taking them from anyone.
class KeyEventSource {
public:
    using Handler = std::function<void(const KeyEvent&)>;

    virtual ~KeyEventSource() = default;

    // From now on hands every key event to `handler` on the calling thread, in the order they
    // happened. False when the session lets nothing be heard; a later call may try again.
    virtual bool listen(Handler handler) = 0;
};

} // namespace quillmar::platform
