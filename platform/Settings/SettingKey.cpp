#include "platform/Settings/SettingKey.h"

#include <cmath>

namespace quillmar::platform::detail {

std::optional<qint64> storedInteger(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return stored.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong value = stored.toULongLong();
        if (!std::in_range<qint64>(value)) {
            return std::nullopt;
        }
        return static_cast<qint64>(value);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A whole number written as a double (7.0) is still that integer.
        const double value = stored.toDouble();
        if (!std::isfinite(value) || std::trunc(value) != value || value < -9.2e18 || value > 9.2e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(value);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> storedDouble(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.toDouble();
    default:
        return std::nullopt;
    }
}

} // namespace quillmar::platform::detail

namespace quillmar::platform {

std::optional<QStringList> SettingValue<QStringList>::fromStored(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QStringList) {
        return stored.toStringList();
    }
    if (stored.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QVariant& element : stored.toList()) {
        if (element.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        texts.append(element.toString());
    }
    return texts;
}

} // namespace quillmar::platform
