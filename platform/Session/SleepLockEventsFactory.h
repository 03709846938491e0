#pragma once

#include <memory>

#include "platform/Session/SleepLockEvents.h"

namespace quillmar::platform {

// The source of session events, and logs which it chose: D-Bus (logind and the screen savers) when a
// bus is reachable; otherwise a source that never reports anything, so its users run as on a machine
// that never sleeps or locks.
std::unique_ptr<SleepLockEvents> makeSleepLockEvents();

} // namespace quillmar::platform
