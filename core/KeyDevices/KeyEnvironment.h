#pragma once

#include <functional>
#include <memory>

#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class LocalLockId;

// What a key model needs from the process: the time for its statistics, where it announces its
// changes, this computer's lock id and the key range the user chose.
struct KeyEnvironment {
    Clock* clock = &Clock::system();
    NotificationCenter* notificationCenter = &NotificationCenter::defaultCenter();
    // Without it every key-lock id is unknown.
    std::shared_ptr<const LocalLockId> localLockId;
    // The settings' signal offset of the chosen key range (dB); without it the default range, near.
    std::function<double()> keyRangeOffset;
};

} // namespace quillmar
