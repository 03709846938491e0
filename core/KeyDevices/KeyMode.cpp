#include "core/KeyDevices/KeyMode.h"

namespace quillmar {

std::optional<KeyMode> keyModeFromRawValue(quint8 rawValue)
{
    switch (static_cast<KeyMode>(rawValue)) {
    case KeyMode::unknown:
    case KeyMode::unlocking:
    case KeyMode::unpaired:
    case KeyMode::firstTimePair:
    case KeyMode::additionalPair:
        return static_cast<KeyMode>(rawValue);
    }
    return std::nullopt;
}

QString description(KeyMode mode)
{
    switch (mode) {
    case KeyMode::unlocking:
        return QStringLiteral("Unlocking");
    case KeyMode::unpaired:
        return QStringLiteral("Unpaired");
    case KeyMode::firstTimePair:
        return QStringLiteral("First Time Pair");
    case KeyMode::additionalPair:
        return QStringLiteral("Additional Pair");
    case KeyMode::unknown:
        break;
    }
    return QStringLiteral("Unknown ") + QString::number(static_cast<quint8>(mode));
}

} // namespace quillmar
