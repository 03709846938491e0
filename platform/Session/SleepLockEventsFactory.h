#pragma once

#include <memory>

#include "platform/Session/SleepLockEvents.h"

namespace quillmar::platform {

// Chooses the source of session events and logs which it chose.
class SleepLockEventsFactory {
public:
    // D-Bus (logind and the screen savers) when a bus is reachable; otherwise a source that never
    // reports anything, so its users run as on a machine that never sleeps or locks.
    static std::shared_ptr<SleepLockEvents> create();
};

} // namespace quillmar::platform
