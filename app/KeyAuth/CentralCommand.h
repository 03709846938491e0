#pragma once

#include <variant>

#include <QList>

#include "app/KeyAuth/ByteStreamDecoder.h"
#include "app/KeyAuth/ByteStreamEncoder.h"
#include "core/Account/AuthRequestService.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/Encryptable.h"
#include "core/KeyDevices/KeyLockId.h"

namespace quillmar {

// A command this computer, as central, writes to a phone key's key-command characteristic: one
// command byte, then the fields in wire order with no lengths.
class CentralCommand {
public:
    struct KeyUpdateSalt {
        Encrypted<Salt> salt;
        KeyLockId keyLockId;
    };
    struct VerifyStatus {
        bool success = false;
        KeyLockId keyLockId;
    };
    struct LockName {
        QString name;
    };
    struct RetryAuthentication {
        QList<KeyLockId> keyLockIds;
    };
    struct AuthRequest {
        AuthRequestPayload request;
    };
    using Value = std::variant<KeyUpdateSalt, VerifyStatus, LockName, RetryAuthentication, AuthRequest>;

    CentralCommand(Value value)
        : m_value(std::move(value))
    {
    }

    const Value& value() const { return m_value; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&m_value); }

    void encode(ByteStreamEncoder& encoder) const;
    static CentralCommand decode(ByteStreamDecoder& decoder);
    QString description() const;

private:
    Value m_value;
};

} // namespace quillmar
