#pragma once

#include <QString>

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar::platform {

// A keychain operation failed. Its text names the operation, the service and the key, then the
// backend's status code and message; it never carries item data.
class KeychainError : public Error {
public:
    // The item operation that failed, named as the product's keychain errors have always named them.
    enum class Operation { CopyMatching, Update, Add, Delete, Unexpected };

    static constexpr QStringView Domain = u"com.quillmar.Keychain";

    KeychainError(
        Operation operation, const QString& service, const QString& key, int status, const QString& statusMessage);

    Operation operation() const { return m_operation; }
    // The backend's status code (0 for an unexpected result).
    int code() const { return m_code; }

private:
    static QString describe(
        Operation operation, const QString& service, const QString& key, int status, const QString& statusMessage);

    Operation m_operation;
    int m_code;
};

} // namespace quillmar::platform

namespace quillmar {

// The text is the call the failed operation is named after; an unexpected result has none.
template <>
inline constexpr auto
    enumTable<platform::KeychainError::Operation> = makeEnumTable<platform::KeychainError::Operation, int>(u"Operation",
        {
            { platform::KeychainError::Operation::CopyMatching, 0, u"SecItemCopyMatching" },
            { platform::KeychainError::Operation::Update, 1, u"SecItemUpdate" },
            { platform::KeychainError::Operation::Add, 2, u"SecItemAdd" },
            { platform::KeychainError::Operation::Delete, 3, u"SecItemDelete" },
            { platform::KeychainError::Operation::Unexpected, 4 },
        });

} // namespace quillmar
