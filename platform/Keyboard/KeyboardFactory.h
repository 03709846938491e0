#pragma once

#include <memory>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/Keyboard/KeyboardLayout.h"

namespace quillmar::platform {

// The session's keyboard facilities, all from one backend.
struct KeyboardFacilities {
    std::shared_ptr<KeySynthesizer> synthesizer;
    std::shared_ptr<KeyboardLayout> layout;
    std::shared_ptr<InputAccess> access;
    std::shared_ptr<DesktopAutomation> desktop;
    std::shared_ptr<KeyEventSource> events;
};

// The X11 session's keyboard; where there is none (Wayland, no display) one that may post nothing.
// Logs the choice.
KeyboardFacilities makeKeyboard();

} // namespace quillmar::platform
