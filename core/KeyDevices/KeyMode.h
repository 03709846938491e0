#pragma once

#include <QtGlobal>

#include "base/EnumTable.h"

namespace quillmar {

// What a key is doing, as its advertisement's mode byte says: unlocking is a paired key in normal
// use; the two pairing modes are a key waiting to be paired for the first time or once more.
enum class KeyMode : quint8 {
    unknown = 0,
    unlocking = 10,
    unpaired = 11,
    firstTimePair = 28,
    additionalPair = 44,
};

// A byte outside the five modes is no mode at all; the advertisement reads it as `unknown`, whose
// text shows its own byte, 0.
template <>
inline constexpr auto enumTable<KeyMode> = makeEnumTable<KeyMode, quint8>(u"KeyMode",
    {
        { KeyMode::unknown, 0, u"Unknown 0" },
        { KeyMode::unlocking, 10, u"Unlocking" },
        { KeyMode::unpaired, 11, u"Unpaired" },
        { KeyMode::firstTimePair, 28, u"First Time Pair" },
        { KeyMode::additionalPair, 44, u"Additional Pair" },
    });

} // namespace quillmar
