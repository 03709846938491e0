#pragma once

#include "app/Proximity/LockOnWalkAwayProtocol.h"

namespace quillmar {

// A walk-away lock that starts nothing.
class MockLockOnWalkAway : public LockOnWalkAwayProtocol { };

} // namespace quillmar
