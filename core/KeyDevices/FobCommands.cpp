#include "core/KeyDevices/FobCommands.h"

#include "core/KeyDevices/ManufacturerData.h"

namespace quillmar {

QByteArray controlPointData(ControlPoint command)
{
    return QByteArray(1, char(rawValue(command)));
}

std::optional<ReadingCharacteristic> readingCharacteristic(const CharacteristicId& characteristic)
{
    if (characteristic == GattCharacteristics::serialNumber()) {
        return ReadingCharacteristic::serialNumber;
    }
    if (characteristic == GattCharacteristics::quillmar()) {
        return ReadingCharacteristic::quillmar;
    }
    if (characteristic == GattCharacteristics::status()) {
        return ReadingCharacteristic::status;
    }
    return std::nullopt;
}

std::optional<WritingCharacteristic> writingCharacteristic(const CharacteristicId& characteristic)
{
    if (characteristic == GattCharacteristics::controlPoint()) {
        return WritingCharacteristic::controlPoint;
    }
    if (characteristic == GattCharacteristics::quillmar()) {
        return WritingCharacteristic::quillmar;
    }
    return std::nullopt;
}

std::optional<PairingMode> pairingMode(const ManufacturerData& advertisement)
{
    switch (advertisement.mode) {
    case KeyMode::firstTimePair:
        return PairingMode::firstTime;
    case KeyMode::additionalPair:
        return PairingMode::additional;
    default:
        return std::nullopt;
    }
}

} // namespace quillmar
