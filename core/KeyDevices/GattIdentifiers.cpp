#include "core/KeyDevices/GattIdentifiers.h"

#include <utility>

#include <QStringList>

namespace quillmar {

QUuid bluetoothUuid(QStringView text)
{
    if (text.size() == 4) {
        return QUuid(QStringLiteral("0000%1-0000-1000-8000-00805F9B34FB").arg(text));
    }
    return QUuid(text.toString());
}

#define QUILLMAR_GATT_CONSTANT(Type, name, text)                                                                       \
    const Type& name()                                                                                                 \
    {                                                                                                                  \
        static const Type value(bluetoothUuid(u"" text));                                                              \
        return value;                                                                                                  \
    }

namespace GattServices {
QUILLMAR_GATT_CONSTANT(ServiceId, deviceInfo, "180A")
QUILLMAR_GATT_CONSTANT(ServiceId, fobService, "CD2438C3-E708-4540-9930-8FE78D1D0000")
QUILLMAR_GATT_CONSTANT(ServiceId, quillmarGo, "2FD86048-C450-4AB0-9ECC-2DEF99251B00")
QUILLMAR_GATT_CONSTANT(ServiceId, quillmarGoAdditional, "07E93C04-F094-461B-AE3B-05B03F328E68")
QUILLMAR_GATT_CONSTANT(ServiceId, quillmarGoKeyAuth, "6E6712C1-25FB-4A0A-93F5-02432A2DA1BC")
QUILLMAR_GATT_CONSTANT(ServiceId, keyService, "5A45C121-F1B5-4E8A-BB26-A7F6151D007A")
} // namespace GattServices

namespace GattCharacteristics {
QUILLMAR_GATT_CONSTANT(CharacteristicId, serialNumber, "2A25")
QUILLMAR_GATT_CONSTANT(CharacteristicId, quillmar, "CD2438C3-E708-4540-9930-8FE78D1D000A")
QUILLMAR_GATT_CONSTANT(CharacteristicId, controlPoint, "CD2438C3-E708-4540-9930-8FE78D1D000B")
QUILLMAR_GATT_CONSTANT(CharacteristicId, status, "CD2438C3-E708-4540-9930-8FE78D1D000C")
QUILLMAR_GATT_CONSTANT(CharacteristicId, keyCommand, "A8A961A2-D4A5-4E7A-A1D9-FC6C8308C6E0")
} // namespace GattCharacteristics

#undef QUILLMAR_GATT_CONSTANT

namespace {

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

namespace {

template <typename Id, std::size_t N>
QString nameIn(const std::pair<const Id&, const char16_t*> (&names)[N], const Id& id)
{
    for (const auto& [known, name] : names) {
        if (known == id) {
            return QString::fromUtf16(name);
        }
    }
    return uuidText(id.rawValue());
}

} // namespace

QString displayName(const ServiceId& service)
{
    // The key-authentication service has no name here: it prints as its UUID.
    const std::pair<const ServiceId&, const char16_t*> names[] = {
        { GattServices::deviceInfo(), u"Device Info" },
        { GattServices::quillmarGo(), u"QuillmarGo Device Info" },
        { GattServices::quillmarGoAdditional(), u"QuillmarGo Device Info (Additional)" },
        { GattServices::fobService(), u"Fob Service" },
        { GattServices::keyService(), u"Key Service" },
    };
    return nameIn(names, service);
}

QString displayName(const CharacteristicId& characteristic)
{
    const std::pair<const CharacteristicId&, const char16_t*> names[] = {
        { GattCharacteristics::serialNumber(), u"Serial Number" },
        { GattCharacteristics::quillmar(), u"Quillmar" },
        { GattCharacteristics::controlPoint(), u"Control Point" },
        { GattCharacteristics::status(), u"Status" },
        { GattCharacteristics::keyCommand(), u"Key Command" },
    };
    return nameIn(names, characteristic);
}

namespace {

template <typename Id> QString displayNames(const QList<QUuid>& uuids)
{
    QStringList names;
    for (const QUuid& uuid : uuids) {
        names.append(displayName(Id(uuid)));
    }
    return u'[' + names.join(u", ") + u']';
}

} // namespace

QString serviceDisplayNames(const QList<QUuid>& services)
{
    return displayNames<ServiceId>(services);
}

QString characteristicDisplayNames(const QList<QUuid>& characteristics)
{
    return displayNames<CharacteristicId>(characteristics);
}

} // namespace quillmar
