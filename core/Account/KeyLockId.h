#pragma once

#include <QString>

#include "core/Account/AccountIdentifiers.h"
#include "core/Account/SerialNumber.h"

namespace quillmar {

// Names one key of one lock: the first eight characters of the lock id and the key's short serial.
struct KeyLockId {
    QString lockId;
    QString serialNumber;

    static KeyLockId make(const LockId& lock, const SerialNumber& serial)
    {
        return {lock.uuidString().left(8), serial.last4DigitSerialNumber()};
    }

    // "LOCKPART:SERIAL" in upper case; comparison ignores letter case through it.
    QString id() const { return lockId.toUpper() + u':' + serialNumber.toUpper(); }

    friend bool operator==(const KeyLockId& a, const KeyLockId& b) { return a.id() == b.id(); }
};

} // namespace quillmar
