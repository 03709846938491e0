#pragma once

namespace quillmar {

// Locks the session when the user's key goes away. It starts its work when it is made and offers
// no operations: the application keeps it alive.
class LockOnWalkAwayProtocol {
public:
    virtual ~LockOnWalkAwayProtocol() = default;
};

} // namespace quillmar
