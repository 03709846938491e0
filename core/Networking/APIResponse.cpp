#include "core/Networking/APIResponse.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

APIResponse APIResponse::fromJson(const QJsonObject& object)
{
    return {json::field<int>(object, QStringLiteral("status"))};
}

QJsonObject APIResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("status"), status);
    return object;
}

} // namespace quillmar
