#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Crypto/AesKeys.h"

namespace quillmar {

class User;

// How a typed recovery code finishes a sign-in: the screen's prompt, and the work that turns the
// code into the user to sign in. Failures are thrown; none carries the code.
class RecoveryServiceProtocol {
public:
    virtual ~RecoveryServiceProtocol() = default;

    virtual QString prompt() const = 0;
    virtual QCoro::Task<std::shared_ptr<User>> confirm(RecoveryKey recoveryKey) = 0;
};

} // namespace quillmar
