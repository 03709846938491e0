#pragma once

namespace quillmar {

// Unlocks the session's lock screen when the user's key comes near. It starts its work when it is
// made and offers no operations: the application keeps it alive.
class DeviceUnlockProtocol {
public:
    virtual ~DeviceUnlockProtocol() = default;
};

} // namespace quillmar
