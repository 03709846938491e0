#include "app/Proximity/GeofenceRegion.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {
constexpr QStringView GeofenceLatitudeKey = u"latitude";
constexpr QStringView GeofenceLongitudeKey = u"longitude";
constexpr QStringView GeofenceRadiusKey = u"radius";
constexpr QStringView GeofenceIdentifierKey = u"identifier";
constexpr QStringView GeofenceNameKey = u"name";
constexpr QStringView GeofenceCityNameKey = u"cityName";
} // namespace

QString GeofenceRegion::identifierText() const
{
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

GeofenceRegion GeofenceRegion::fromJson(const QJsonObject& object)
{
    GeofenceRegion region;
    region.center.latitude = json::field<double>(object, GeofenceLatitudeKey.toString());
    region.center.longitude = json::field<double>(object, GeofenceLongitudeKey.toString());
    region.radius = json::field<double>(object, GeofenceRadiusKey.toString());
    // Either case reads: the identifier is matched in its upper-case form whatever the stored text.
    const QString identifier = json::field<QString>(object, GeofenceIdentifierKey.toString());
    region.identifier = QUuid::fromString(identifier);
    if (region.identifier.isNull()
        && identifier.compare(QUuid().toString(QUuid::WithoutBraces), Qt::CaseInsensitive) != 0) {
        throw DecodingError::dataCorrupted(
            { GeofenceIdentifierKey.toString() }, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    }
    region.name = json::field<QString>(object, GeofenceNameKey.toString());
    region.cityName = json::optionalField<QString>(object, GeofenceCityNameKey.toString());
    return region;
}

QJsonObject GeofenceRegion::toJson() const
{
    QJsonObject object;
    json::put(object, GeofenceLatitudeKey.toString(), center.latitude);
    json::put(object, GeofenceLongitudeKey.toString(), center.longitude);
    json::put(object, GeofenceRadiusKey.toString(), radius);
    json::put(object, GeofenceIdentifierKey.toString(), identifierText());
    json::put(object, GeofenceNameKey.toString(), name);
    object.insert(GeofenceCityNameKey.toString(), cityName ? QJsonValue(*cityName) : QJsonValue(QJsonValue::Null));
    return object;
}

} // namespace quillmar
