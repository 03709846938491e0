#include "core/VaultWeb/VaultWebMessages.h"

#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"
#include "core/VaultWeb/VaultDownloadReader.h"

namespace quillmar {

GetVaultResponse GetVaultResponse::fromJson(const QJsonObject& object)
{
    GetVaultResponse response;
    const QList<QJsonValue> elements = json::field<QList<QJsonValue>>(object, QStringLiteral("vaultData"));
    response.vaultData.reserve(elements.size());
    for (const QJsonValue& value : elements) {
        appendElement(response, value);
    }
    return response;
}

std::optional<GetVaultResponse> GetVaultResponse::fromAnswerText(const QByteArray& answer)
{
    return VaultDownloadReader::read(answer);
}

void GetVaultResponse::appendElement(GetVaultResponse& response, const QJsonValue& element)
{
    auto decoded = FailableDecodable<RawVaultObject>::fromJsonValue(element);
    if (decoded.base) {
        response.vaultData.append(std::move(*decoded.base));
    } else if (const auto id = json::idFromText(element.toObject().value(u"credId").toString())) {
        response.undecodedIds.append(VaultObjectId(*id));
    }
}

} // namespace quillmar
