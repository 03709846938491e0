#pragma once

#include <optional>

#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

// What a lock and a key share for the screens and the user store that list or delete either; they
// tell the two apart by their class.
class Lockable {
public:
    virtual ~Lockable() = default;

    virtual QString name() const = 0;
    // The lock the pairing opens; nothing while this computer's own lock id cannot be read.
    virtual std::optional<LockId> lockId() const = 0;
    virtual SerialNumber serialNumber() const = 0;
    virtual QString statusLabel() const = 0;
};

} // namespace quillmar
