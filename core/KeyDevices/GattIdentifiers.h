#pragma once

#include <QList>
#include <QString>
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
// Where a connected phone key carries its key commands.
const ServiceId& keyService();
} // namespace GattServices

namespace GattCharacteristics {
const CharacteristicId& serialNumber();
// Encrypted 16-byte blocks to and from a fob; the date and time update travels here.
const CharacteristicId& quillmar();
const CharacteristicId& controlPoint();
const CharacteristicId& status();
const CharacteristicId& keyCommand();
} // namespace GattCharacteristics

// How logs name a service or characteristic: the name of one we know, else the UUID's upper-case text,
// so a log line says which exchange failed without a table at hand.
QString displayName(const ServiceId& service);
QString displayName(const CharacteristicId& characteristic);
// The same for lists, as "[Fob Service, 6E6712C1-…]".
QString serviceDisplayNames(const QList<QUuid>& services);
QString characteristicDisplayNames(const QList<QUuid>& characteristics);

} // namespace quillmar
