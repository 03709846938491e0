#pragma once

#include "app/Shell/AutolockMonitorProtocol.h"

namespace quillmar {

// A auto-lock monitor that starts nothing.
class MockAutolockMonitor : public AutolockMonitorProtocol { };

} // namespace quillmar
