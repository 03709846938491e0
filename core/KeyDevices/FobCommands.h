#pragma once

#include <optional>

#include <QByteArray>

#include "base/EnumTable.h"
#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar {

struct ManufacturerData;

// The one-byte commands written to a fob's control point. Values outside 0 to 6 name no command.
enum class ControlPoint { readFob, writeFob, readSalt, generateSharedSecret, verifyFobKey, verifyLockKey, dateUpdate };

template <>
inline constexpr auto enumTable<ControlPoint> = makeEnumTable<ControlPoint, int>(u"ControlPoint",
    { { ControlPoint::readFob, 0, u"Read Fob" }, { ControlPoint::writeFob, 1, u"Write Fob" },
        { ControlPoint::readSalt, 2, u"Read Salt" },
        { ControlPoint::generateSharedSecret, 3, u"Generate Shared Secret" },
        { ControlPoint::verifyFobKey, 4, u"Verify Fob Key" }, { ControlPoint::verifyLockKey, 5, u"Verify Lock Key" },
        { ControlPoint::dateUpdate, 6, u"Date Update" } });

// The command as the single byte the fob reads.
QByteArray controlPointData(ControlPoint command);

// The fob characteristics a central reads, and those it writes; `quillmar` is both.
enum class ReadingCharacteristic { serialNumber, quillmar, status };
enum class WritingCharacteristic { controlPoint, quillmar };

template <>
inline constexpr auto enumTable<ReadingCharacteristic> = makeEnumTable<ReadingCharacteristic, int>(
    u"ReadingCharacteristic",
    { { ReadingCharacteristic::serialNumber, 0, u"Serial Number" }, { ReadingCharacteristic::quillmar, 1, u"quillmar" },
        { ReadingCharacteristic::status, 2, u"Status" } });

template <>
inline constexpr auto enumTable<WritingCharacteristic> = makeEnumTable<WritingCharacteristic, int>(
    u"WritingCharacteristic",
    { { WritingCharacteristic::controlPoint, 0, u"Control Point" },
        { WritingCharacteristic::quillmar, 1, u"quillmar" } });

std::optional<ReadingCharacteristic> readingCharacteristic(const CharacteristicId& characteristic);
std::optional<WritingCharacteristic> writingCharacteristic(const CharacteristicId& characteristic);

// How a key that advertises for pairing wants to be paired.
enum class PairingMode { firstTime, additional };

template <>
inline constexpr auto enumTable<PairingMode> = makeEnumTable<PairingMode, int>(u"PairingMode",
    { { PairingMode::firstTime, 0, u"First Time Pairing" }, { PairingMode::additional, 1, u"Additional Pairing" } });

// The pairing mode a fob's advertisement asks for; nothing for a fob that is not pairing.
std::optional<PairingMode> pairingMode(const ManufacturerData& advertisement);

} // namespace quillmar
