#include "core/VaultWeb/VaultWebMessages.h"

#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"
#include "core/VaultWeb/VaultDownloadDecoder.h"

namespace quillmar {

GetVaultResponse GetVaultResponse::fromJson(const QJsonObject& object)
{
    GetVaultResponse response;
    const QList<QJsonValue> elements = json::field<QList<QJsonValue>>(object, QStringLiteral("vaultData"));
    response.vaultData.reserve(elements.size());
    for (const QJsonValue& value : elements) {
        response.appendElement(value);
    }
    return response;
}

GetVaultResponse GetVaultResponse::fromAnswer(const QByteArray& answer)
{
    return VaultDownloadDecoder::decode(answer);
}

void GetVaultResponse::appendElement(const QJsonValue& value)
{
    auto element = FailableDecodable<RawVaultObject>::fromJsonValue(value);
    if (element.base) {
        vaultData.append(std::move(*element.base));
    } else if (const auto id = json::idFromText(value.toObject().value(u"credId").toString())) {
        undecodedIds.append(VaultObjectId(*id));
    }
}

} // namespace quillmar
