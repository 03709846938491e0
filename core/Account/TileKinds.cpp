#include "core/Account/HomeViewTileKind.h"
#include "core/Account/SidebarTileKind.h"

#include <QJsonObject>

#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/SingleCaseObject.h"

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
    return singleCaseObject(kind);
}

SidebarTileKind tileKindFromJson(const QJsonValue& value, SidebarTileKind*)
{
    return caseFromSingleCaseObject<SidebarTileKind>(value);
}

} // namespace quillmar
