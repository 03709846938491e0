#include "core/VaultWeb/VaultWebMessages.h"

#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

GetVaultResponse GetVaultResponse::fromJson(const QJsonObject& object)
{
    GetVaultResponse response;
    const QList<QJsonValue> elements = json::field<QList<QJsonValue>>(object, QStringLiteral("vaultData"));
    response.vaultData.reserve(elements.size());
    for (const QJsonValue& value : elements) {
        auto element = FailableDecodable<RawVaultObject>::fromJsonValue(value);
        if (element.base) {
            response.vaultData.append(std::move(*element.base));
        } else if (const auto id = json::idFromText(value.toObject().value(u"credId").toString())) {
            response.undecodedIds.append(VaultObjectId(*id));
        }
    }
    return response;
}

} // namespace quillmar
