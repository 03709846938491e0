#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include "base/EnumTable.h"

namespace quillmar::platform {

// A preference key declared once, with its value type and the value a missing key reads as.
template <typename T> struct SettingKey {
    QStringView name;
    T defaultValue;
};

namespace detail {

// The integer held by a stored number, if it is one; Booleans and texts are not numbers.
std::optional<qint64> storedInteger(const QVariant& stored);
std::optional<double> storedDouble(const QVariant& stored);

} // namespace detail

// How a setting's type is stored. `fromStored` yields nothing for a value of another type.
template <typename T> struct SettingValue;

template <> struct SettingValue<bool> {
    static std::optional<bool> fromStored(const QVariant& stored)
    {
        if (stored.typeId() != QMetaType::Bool) {
            return std::nullopt;
        }
        return stored.toBool();
    }
    static QVariant toStored(bool value) { return value; }
};

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct SettingValue<T> {
    static std::optional<T> fromStored(const QVariant& stored)
    {
        const auto integer = detail::storedInteger(stored);
        if (!integer || !std::in_range<T>(*integer)) {
            return std::nullopt;
        }
        return static_cast<T>(*integer);
    }
    static QVariant toStored(T value) { return QVariant::fromValue(static_cast<qint64>(value)); }
};

template <> struct SettingValue<double> {
    static std::optional<double> fromStored(const QVariant& stored) { return detail::storedDouble(stored); }
    static QVariant toStored(double value) { return value; }
};

template <> struct SettingValue<QString> {
    static std::optional<QString> fromStored(const QVariant& stored)
    {
        if (stored.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        return stored.toString();
    }
    static QVariant toStored(const QString& value) { return value; }
};

template <> struct SettingValue<QStringList> {
    static std::optional<QStringList> fromStored(const QVariant& stored);
    static QVariant toStored(const QStringList& value) { return value; }
};

// A tabled enumeration is stored by its integer raw value; an unknown one reads as the default.
template <TabledEnum E>
requires std::integral<EnumRawValue<E>>
struct SettingValue<E> {
    static std::optional<E> fromStored(const QVariant& stored)
    {
        const auto raw = detail::storedInteger(stored);
        if (!raw) {
            return std::nullopt;
        }
        for (const auto& entry : enumTable<E>.cases) {
            if (static_cast<qint64>(entry.raw) == *raw) {
                return entry.value;
            }
        }
        return std::nullopt;
    }
    static QVariant toStored(E value) { return QVariant::fromValue(static_cast<qint64>(rawValue(value))); }
};

} // namespace quillmar::platform
