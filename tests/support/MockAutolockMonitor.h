#pragma once

#include "app/Proximity/AutolockMonitorProtocol.h"

namespace quillmar {

// A auto-lock monitor that starts nothing.
class MockAutolockMonitor : public AutolockMonitorProtocol { };

} // namespace quillmar
