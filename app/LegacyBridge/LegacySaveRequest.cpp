#include "app/LegacyBridge/LegacySaveRequest.h"

#include <QJsonObject>
#include <QUuid>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

namespace {

std::optional<LowercaseUUID> uuid(const RecordStorage& body, QStringView key)
{
    const QUuid value = QUuid::fromString(body.text(key));
    return value.isNull() ? std::nullopt : std::optional<LowercaseUUID>(LowercaseUUID(value));
}

} // namespace

LegacySaveRequest LegacySaveRequest::read(const QByteArray& frame)
{
    const QJsonValue data = BridgeCredentialRecords::payloadObject(frame).value(QStringLiteral("data"));
    const RecordStorage body(data.toObject());
    LegacySaveRequest request;
    request.usernames = body.list<QString>(u"usernames");
    request.username = body.text(u"username");
    request.password = body.text(u"password");
    request.url = body.text(u"url");
    request.navigateUrl = body.text(u"navigateUrl");
    if (const QJsonValue fields = body.rawDictionary().value(u"autofillData"); fields.isObject()) {
        request.autofillData = AutofillData(fields.toObject());
    }
    if (const std::optional<LowercaseUUID> credId = uuid(body, u"credId")) {
        request.credId = VaultObjectId(*credId);
    }
    if (const std::optional<LowercaseUUID> userId = uuid(body, u"userId")) {
        request.userId = UserId(*userId);
    }
    request.matchUsernames = body.value<bool>(u"matchUsernames").value_or(false);
    request.forceAssociateUrl = body.value<bool>(u"forceAssociateUrl").value_or(false);
    request.enable2fa = body.value<bool>(u"enable2fa").value_or(false);
    return request;
}

} // namespace quillmar
