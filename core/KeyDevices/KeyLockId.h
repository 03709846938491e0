#pragma once

#include <optional>

#include <QByteArrayView>
#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

// Names one key of one lock: eight hex digits of the lock's id and the key's short serial. Two ids
// are the same when their upper-case texts are. On the wire it is that text, "1A2B3C4D:4E5F".
struct KeyLockId {
    QString lockId;
    QString serialNumber;

    // The first eight characters of the lock's lower-case id and the key's last four digits.
    static KeyLockId make(const LockId& lock, const SerialNumber& serial)
    {
        return { lock.uuidString().left(8), serial.last4DigitSerialNumber() };
    }

    // Four lock bytes then two serial bytes, as upper-case hex; nothing for any other length.
    static std::optional<KeyLockId> fromData(QByteArrayView bytes);

    // "LOCKPART:SERIAL" in upper case.
    QString id() const { return lockId.toUpper() + u':' + serialNumber.toUpper(); }
    QString description() const { return id(); }

    // Two non-empty pieces around ":" taken as they are; anything else fails with "Invalid ID".
    static KeyLockId fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const { return id(); }

    friend bool operator==(const KeyLockId& a, const KeyLockId& b) { return a.id() == b.id(); }
};

inline size_t qHash(const KeyLockId& keyLockId, size_t seed = 0) noexcept
{
    return qHash(keyLockId.id(), seed);
}

} // namespace quillmar
