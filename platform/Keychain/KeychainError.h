#pragma once

#include <QString>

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
