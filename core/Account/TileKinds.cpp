#include "core/Account/HomeViewTileKind.h"
#include "core/Account/SidebarTileKind.h"

#include <QJsonObject>

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QJsonValue tileKindToJson(HomeViewTileKind kind)
{
    return json::encode(kind);
}

HomeViewTileKind tileKindFromJson(const QJsonValue& value, HomeViewTileKind*)
{
    return json::decode<HomeViewTileKind>(value);
}

QJsonValue tileKindToJson(SidebarTileKind kind)
{
    return QJsonObject { { rawValue(kind).toString(), QJsonObject() } };
}

SidebarTileKind tileKindFromJson(const QJsonValue& value, SidebarTileKind*)
{
    const QJsonObject object = json::decode<QJsonObject>(value);
    std::optional<SidebarTileKind> found;
    QString foundKey;
    int count = 0;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (const auto kind = enumFromRawValue<SidebarTileKind>(QStringView(it.key()))) {
            found = kind;
            foundKey = it.key();
            ++count;
        }
    }
    if (count != 1) {
        throw DecodingError::typeMismatch({}, QStringLiteral("Invalid number of keys found, expected one."));
    }
    // The member's contents carry nothing, but it must be an object.
    json::field<QJsonObject>(object, foundKey);
    return *found;
}

} // namespace quillmar
