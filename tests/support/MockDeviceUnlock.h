#pragma once

#include "app/Shell/DeviceUnlockProtocol.h"

namespace quillmar {

// A screen-unlock service that starts nothing.
class MockDeviceUnlock : public DeviceUnlockProtocol { };

} // namespace quillmar
