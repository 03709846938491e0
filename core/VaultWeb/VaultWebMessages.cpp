#include "core/VaultWeb/VaultWebMessages.h"

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"
#include "core/VaultWeb/VaultDownloadReader.h"

namespace quillmar {

GetVaultResponse GetVaultResponse::fromJson(const QJsonObject& object)
{
    GetVaultResponse response;
    const QList<QJsonValue> elements = json::field<QList<QJsonValue>>(object, QStringLiteral("vaultData"));
    response.vaultData.reserve(elements.size());
    qsizetype undecodable = 0;
    for (const QJsonValue& value : elements) {
        const qsizetype decoded = response.vaultData.size();
        appendElement(response, value);
        // Each one is a log line: an answer of little else is no vault.
        if (response.vaultData.size() == decoded && ++undecodable > MostUndecodableElements) {
            throw DecodingError::dataCorrupted({ QStringLiteral("vaultData") },
                QStringLiteral("More than %1 items could not be read.").arg(MostUndecodableElements));
        }
    }
    return response;
}

std::optional<GetVaultResponse> GetVaultResponse::fromAnswerText(const QByteArray& answer, const AnswerShape& shape)
{
    return VaultDownloadReader::read(answer, shape);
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
