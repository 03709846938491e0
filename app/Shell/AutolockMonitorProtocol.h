#pragma once

namespace quillmar {

// Locks the vault after the auto-lock interval. It starts its work when it is made and offers no
// operations: the application keeps it alive.
class AutolockMonitorProtocol {
public:
    virtual ~AutolockMonitorProtocol() = default;
};

} // namespace quillmar
