#pragma once

#include "core/KeyDevices/Lock.h"

namespace quillmar {

// A lock that always counts as connected, for sample data on screens.
class ConnectedLock : public Lock {
    Q_OBJECT

public:
    using Lock::Lock;

    bool isConnected() const override { return true; }
};

} // namespace quillmar
