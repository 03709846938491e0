#pragma once

#include "app/Proximity/DeviceUnlockProtocol.h"

namespace quillmar {

// A screen-unlock service that starts nothing.
class MockDeviceUnlock : public DeviceUnlockProtocol { };

} // namespace quillmar
