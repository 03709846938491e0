#include "platform/Keychain/KeychainError.h"

namespace quillmar::platform {

KeychainError::KeychainError(
    Operation operation, const QString& service, const QString& key, int status, const QString& statusMessage)
    : Error(describe(operation, service, key, status, statusMessage))
    , m_operation(operation)
    , m_code(status)
{
}

QString KeychainError::describe(
    Operation operation, const QString& service, const QString& key, int status, const QString& statusMessage)
{
    if (operation == Operation::Unexpected) {
        return QStringLiteral("Unexpected error: ") + QString::number(status) + QStringLiteral(" - ") + statusMessage;
    }
    return enumText(operation) + u'(' + service + u',' + key + QStringLiteral(") failed: ") + QString::number(status)
        + QStringLiteral(" - ") + statusMessage;
}

} // namespace quillmar::platform
