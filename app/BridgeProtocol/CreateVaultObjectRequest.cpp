#include "app/BridgeProtocol/CreateVaultObjectRequest.h"

#include <QJsonArray>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Foundation/DecodingError.h"

namespace quillmar {

CreateVaultObjectRequest CreateVaultObjectRequest::fromJson(const QJsonObject& object)
{
    CreateVaultObjectRequest request;
    request.userId = UserId(BridgeCredentialRecords::uuidField(object, QStringLiteral("userId")));
    if (const std::optional<LowercaseUUID> credId
        = BridgeCredentialRecords::optionalUuidField(object, QStringLiteral("credId"))) {
        request.credId = VaultObjectId(*credId);
    }
    request.title = BridgeCredentialRecords::textField(object, QStringLiteral("title"));
    request.url = BridgeCredentialRecords::textField(object, QStringLiteral("url"));
    request.username = BridgeCredentialRecords::textField(object, QStringLiteral("username"));
    request.password = BridgeCredentialRecords::textField(object, QStringLiteral("password"));
    const QString fieldsKey = QStringLiteral("inputFields");
    const QJsonValue fields = object.value(fieldsKey);
    if (fields.isUndefined() || fields.isNull()) {
        throw DecodingError::keyNotFound({}, fieldsKey);
    }
    if (!fields.isArray()) {
        throw DecodingError::typeMismatch({ fieldsKey }, QStringLiteral("Expected to decode Array."));
    }
    for (const QJsonValue& field : fields.toArray()) {
        if (!field.isObject()) {
            throw DecodingError::typeMismatch({ fieldsKey }, QStringLiteral("Expected to decode Dictionary."));
        }
        try {
            request.inputFields.append(HTMLInputField::fromJson(field.toObject()));
        } catch (const DecodingError& error) {
            throw error.prefixed(fieldsKey);
        }
    }
    const QJsonValue note = object.value(QStringLiteral("note"));
    if (!note.isUndefined() && !note.isNull()) {
        request.note = BridgeCredentialRecords::textField(object, QStringLiteral("note"));
    }
    return request;
}

} // namespace quillmar
