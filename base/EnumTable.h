#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>

#include <QString>
#include <QStringView>

namespace quillmar {

// One case of an enumeration: the value, the raw value it is stored or sent as (an integer or a
// text), and its text for people (empty where the enumeration has none).
template <typename E, typename Raw> struct EnumCase {
    E value;
    Raw raw;
    QStringView text = {};
};

// Everything the product knows of one closed enumeration, in one table: its cases in declaration
// order, the name errors give it, and, for enumerations with an `unknown` or `unsupported` member,
// the case an unknown raw value reads as. Declared once per enumeration by specialising
// `enumTable`, next to the enumeration:
//
//     template <> inline constexpr auto enumTable<KeyMode> = makeEnumTable<KeyMode, quint8>(u"KeyMode",
//         {{KeyMode::unknown, 0, u"Unknown"}, {KeyMode::unlocking, 10, u"Unlocking"}}, KeyMode::unknown);
//
// The JSON coder, the settings store and `rawValue`/`enumFromRawValue`/`enumText` below read it.
template <typename E, typename Raw, std::size_t N> struct EnumTable {
    using Enum = E;
    using RawValue = Raw;

    QStringView typeName;
    std::array<EnumCase<E, Raw>, N> cases;
    std::optional<E> fallback = std::nullopt;

    // The case of this value, copied: a pointer into the table would do, but a sanitizer's null
    // checks on it stop the compiler from folding a lookup in a constant expression.
    constexpr std::optional<EnumCase<E, Raw>> find(E value) const
    {
        for (const auto& entry : cases) {
            if (entry.value == value) {
                return entry;
            }
        }
        return std::nullopt;
    }

    // The case with this raw value, else the fallback case, else nothing.
    template <typename R> constexpr std::optional<E> fromRaw(const R& raw) const
    {
        for (const auto& entry : cases) {
            if (entry.raw == raw) {
                return entry.value;
            }
        }
        return fallback;
    }

    // The case with this text; texts are matched exactly.
    constexpr std::optional<E> fromText(QStringView text) const
    {
        for (const auto& entry : cases) {
            if (!entry.text.isEmpty() && entry.text == text) {
                return entry.value;
            }
        }
        return std::nullopt;
    }
};

template <typename E, typename Raw, std::size_t N>
constexpr EnumTable<E, Raw, N> makeEnumTable(
    QStringView typeName, const EnumCase<E, Raw> (&cases)[N], std::optional<E> fallback = std::nullopt)
{
    EnumTable<E, Raw, N> table { typeName, {}, fallback };
    for (std::size_t i = 0; i < N; ++i) {
        table.cases[i] = cases[i];
    }
    return table;
}

// No table unless an enumeration declares one.
template <typename E> inline constexpr std::nullptr_t enumTable = nullptr;

template <typename E>
concept TabledEnum = std::is_enum_v<E> && !std::is_same_v<std::remove_cvref_t<decltype(enumTable<E>)>, std::nullptr_t>;

template <TabledEnum E> using EnumRawValue = typename std::remove_cvref_t<decltype(enumTable<E>)>::RawValue;

template <TabledEnum E> constexpr auto allCases()
{
    std::array<E, enumTable<E>.cases.size()> values {};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = enumTable<E>.cases[i].value;
    }
    return values;
}

template <TabledEnum E> constexpr EnumRawValue<E> rawValue(E value)
{
    const auto entry = enumTable<E>.find(value);
    return entry ? entry->raw : EnumRawValue<E> {};
}

template <TabledEnum E, typename R> constexpr std::optional<E> enumFromRawValue(const R& raw)
{
    return enumTable<E>.fromRaw(raw);
}

// The case's text for people; empty for a value outside the table.
template <TabledEnum E> QString enumText(E value)
{
    const auto entry = enumTable<E>.find(value);
    return entry ? entry->text.toString() : QString();
}

template <TabledEnum E> constexpr std::optional<E> enumFromText(QStringView text)
{
    return enumTable<E>.fromText(text);
}

} // namespace quillmar
