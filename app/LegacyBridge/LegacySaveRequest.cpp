#include "app/LegacyBridge/LegacySaveRequest.h"

#include <QJsonObject>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

namespace {

// Only the hyphenated form, in either letter case: braces or trailing text make no identifier, so a
// page cannot have its save land on an item it did not name exactly.
std::optional<LowercaseUUID> uuid(const RecordStorage& body, QStringView key)
{
    return LowercaseUUID::fromString(body.text(key));
}

// The typed names: a list of texts only. A list holding anything else is a value of another type and
// reads as no names at all, not as the texts among it.
QStringList texts(const RecordStorage& body, QStringView key)
{
    const QJsonValue value = body.rawDictionary().value(key);
    QStringList list;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isString()) {
            return {};
        }
        list.append(entry.toString());
    }
    return list;
}

} // namespace

LegacySaveRequest LegacySaveRequest::read(const QByteArray& frame)
{
    const QJsonValue data = BridgeCredentialRecords::payloadObject(frame).value(QStringLiteral("data"));
    const RecordStorage body(data.toObject());
    LegacySaveRequest request;
    request.usernames = texts(body, u"usernames");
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
