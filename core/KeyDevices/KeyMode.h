#pragma once

#include <optional>

#include <QString>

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

// Nothing for a byte outside the five modes.
std::optional<KeyMode> keyModeFromRawValue(quint8 rawValue);
QString description(KeyMode mode);

} // namespace quillmar
