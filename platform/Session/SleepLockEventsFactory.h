#pragma once

#include <memory>

#include <QDBusConnection>

#include "platform/Session/SleepLockEvents.h"

namespace quillmar::platform {

// The source of session events, and logs which it chose: D-Bus (logind and the screen savers) when a
// bus is reachable; otherwise a source that never reports anything, so its users run as on a machine
// that never sleeps or locks.
std::unique_ptr<SleepLockEvents> makeSleepLockEvents();
// The same on the buses given: a demo serves its own logind on its session bus.
std::unique_ptr<SleepLockEvents> makeSleepLockEvents(QDBusConnection systemBus, QDBusConnection sessionBus);

} // namespace quillmar::platform
