#pragma once

#include <optional>
#include <variant>

#include <QList>

#include "app/KeyAuth/ByteStreamDecoder.h"
#include "app/KeyAuth/ByteStreamEncoder.h"
#include "app/KeyAuth/KeyStatusData.h"
#include "core/KeyDevices/KeyLockId.h"

namespace quillmar {

// A command a phone key, as peripheral, notifies or returns from a read. The ids do not follow the
// order of the cases: ack is 3 and notifyOTP 4.
class PeripheralCommand {
public:
    struct RequestSalt {
        QList<KeyLockId> keyLockIds;
    };
    struct NotifyKeyStatus {
        QByteArray data; // a sealed KeyStatusData
        KeyLockId keyLockId;
    };
    struct NotifyOTP {
        QString requestId;
        bool response = false;
        QString challenge;
    };
    struct Ack { };
    using Value = std::variant<RequestSalt, NotifyKeyStatus, NotifyOTP, Ack>;

    PeripheralCommand(Value value)
        : m_value(std::move(value))
    {
    }

    // The status sealed under the shared key as a notifyKeyStatus; nothing when it cannot be sealed.
    static std::optional<PeripheralCommand> encryptedKeyStatus(
        const KeyStatusData& status, const KeyLockId& keyLockId, const EncryptionKey& encryptionKey);

    const Value& value() const { return m_value; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&m_value); }

    void encode(ByteStreamEncoder& encoder) const;
    static PeripheralCommand decode(ByteStreamDecoder& decoder);
    QString description() const;

private:
    Value m_value;
};

} // namespace quillmar
