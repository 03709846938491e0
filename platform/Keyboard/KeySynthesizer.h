#pragma once

#include <QtGlobal>

namespace quillmar::platform {

// Posts key presses into the desktop session as if typed: one keysym, down then up, with Shift or
// Control held for it, sent at once.
class KeySynthesizer {
public:
    enum class Modifier { none, shift, control };

    virtual ~KeySynthesizer() = default;

    // False when the press could not be posted (no session, or no key of the layout makes that keysym).
    virtual bool press(quint32 keysym, Modifier modifier) = 0;
};

} // namespace quillmar::platform
