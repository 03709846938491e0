#include "core/KeyDevices/GattIdentifiers.h"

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
} // namespace GattServices

namespace GattCharacteristics {
QUILLMAR_GATT_CONSTANT(CharacteristicId, serialNumber, "2A25")
QUILLMAR_GATT_CONSTANT(CharacteristicId, quillmar, "CD2438C3-E708-4540-9930-8FE78D1D000A")
QUILLMAR_GATT_CONSTANT(CharacteristicId, controlPoint, "CD2438C3-E708-4540-9930-8FE78D1D000B")
QUILLMAR_GATT_CONSTANT(CharacteristicId, status, "CD2438C3-E708-4540-9930-8FE78D1D000C")
QUILLMAR_GATT_CONSTANT(CharacteristicId, keyCommand, "A8A961A2-D4A5-4E7A-A1D9-FC6C8308C6E0")
} // namespace GattCharacteristics

#undef QUILLMAR_GATT_CONSTANT

} // namespace quillmar
