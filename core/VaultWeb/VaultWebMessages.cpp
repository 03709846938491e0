#include "core/VaultWeb/VaultWebMessages.h"

#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

GetVaultResponse GetVaultResponse::fromJson(const QJsonObject& object)
{
    GetVaultResponse response;
    for (auto& element : json::field<QList<FailableDecodable<RawVaultObject>>>(object, QStringLiteral("vaultData"))) {
        if (element.base) {
            response.vaultData.append(std::move(*element.base));
        }
    }
    return response;
}

} // namespace quillmar
