#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

class VaultSession;

// Runs web requests under one user's current vault session. A user's vault session manager provides
// it: it opens a session when none is open, and when an operation fails because the session expired
// (`SetupError` "User Not Logged In") it renews the session and runs the operation once more with the
// new id. Any other failure, and a failure to open or renew, reaches the caller.
class VaultSessionRequesting {
public:
    using SessionId = TypesafeWrapper<LowercaseUUID, VaultSession>;
    using Operation = std::function<QCoro::Task<>(SessionId)>;

    virtual ~VaultSessionRequesting() = default;

    virtual QCoro::Task<> makeRequest(Operation operation) = 0;
};

} // namespace quillmar
