#pragma once

#include <QUuid>

#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

struct GattServiceTag;
struct GattCharacteristicTag;

// GATT services and characteristics are both UUIDs; the tags keep one from being passed for the other.
using ServiceId = TypesafeWrapper<QUuid, GattServiceTag>;
using CharacteristicId = TypesafeWrapper<QUuid, GattCharacteristicTag>;

// A Bluetooth UUID from its text: the full form, or a 16-bit assigned number ("180A") on the
// Bluetooth base UUID.
QUuid bluetoothUuid(QStringView text);

namespace GattServices {
const ServiceId& deviceInfo();
const ServiceId& fobService();
const ServiceId& quillmarGo();
const ServiceId& quillmarGoAdditional();
const ServiceId& quillmarGoKeyAuth();
} // namespace GattServices

namespace GattCharacteristics {
const CharacteristicId& serialNumber();
// Encrypted 16-byte blocks to and from a fob; the date and time update travels here.
const CharacteristicId& quillmar();
const CharacteristicId& controlPoint();
const CharacteristicId& status();
const CharacteristicId& keyCommand();
} // namespace GattCharacteristics

} // namespace quillmar
