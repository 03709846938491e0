#pragma once

#include <optional>

#include <QString>

#include "base/Error.h"

namespace quillmar::platform {

// A failed Bluetooth operation: a connection, a discovery, a read or a write. `attCode` carries the
// ATT error the peer answered with, when the stack tells it; "not paired" stays a kind of its own
// because BlueZ folds several ATT codes (authentication, encryption key size, encryption) into it.
class BluetoothError : public Error {
public:
    enum class Kind { failed, notConnected, notPaired, notSupported, notAuthorized, timedOut, unavailable };

    BluetoothError(Kind kind, QString message, std::optional<int> attCode = std::nullopt)
        : Error(std::move(message))
        , m_kind(kind)
        , m_attCode(attCode)
    {
    }

    Kind kind() const { return m_kind; }
    std::optional<int> attCode() const { return m_attCode; }

private:
    Kind m_kind;
    std::optional<int> m_attCode;
};

} // namespace quillmar::platform
