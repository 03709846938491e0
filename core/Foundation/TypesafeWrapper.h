#pragma once

#include <concepts>
#include <optional>
#include <typeinfo>

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include "core/Foundation/LowercaseUUID.h"

namespace quillmar {

// The name of a type without namespaces; a pointer type names its pointee (tags may be incomplete).
QString unqualifiedTypeName(const std::type_info& type);

namespace typesafewrapper_detail {

template <typename Value>
concept OwnDescription = requires(const Value& value)
{
    {
        value.description()
        } -> std::convertible_to<QString>;
};

// Values that render as text the way string interpolation renders them.
template <typename Value>
concept Describable = OwnDescription<Value> || std::integral<Value> || std::same_as<Value,
    QString> || std::same_as<Value, QByteArray> || std::same_as<Value, QUuid>;

template <Describable Value> QString describe(const Value& value)
{
    if constexpr (OwnDescription<Value>) {
        return value.description();
    } else if constexpr (std::same_as<Value, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::integral<Value>) {
        return QString::number(value);
    } else if constexpr (std::same_as<Value, QString>) {
        return value;
    } else if constexpr (std::same_as<Value, QByteArray>) {
        // Only the size: a wrapped byte string is often a key.
        return QStringLiteral("%1 bytes").arg(value.size());
    } else {
        return value.toString(QUuid::WithoutBraces).toUpper();
    }
}

} // namespace typesafewrapper_detail

// A value tagged with the type it identifies or protects. The tag exists only at compile time, so a
// user id and a lock id (both UUIDs) or a key-encryption key and a nonce (both bytes) are different
// types that never mix. On the wire the wrapper is invisible: it encodes as the bare value.
template <typename Value, typename Tag> class TypesafeWrapper {
public:
    using ValueType = Value;
    using TagType = Tag;

    explicit TypesafeWrapper(Value value)
        : m_rawValue(std::move(value))
    {
    }

    // A fresh random identifier.
    TypesafeWrapper() requires std::same_as<Value, LowercaseUUID>
    = default;

    explicit TypesafeWrapper(const QUuid& uuid) requires std::same_as<Value, LowercaseUUID> : m_rawValue(uuid) { }

    static std::optional<TypesafeWrapper> fromString(QStringView text) requires std::same_as<Value, LowercaseUUID>
    {
        if (auto id = LowercaseUUID::fromString(text)) {
            return TypesafeWrapper(*id);
        }
        return std::nullopt;
    }

    const Value& rawValue() const { return m_rawValue; }

    const LowercaseUUID& uuid() const requires std::same_as<Value, LowercaseUUID> { return m_rawValue; }
    QString uuidString() const requires std::same_as<Value, LowercaseUUID> { return m_rawValue.uuidString(); }

    // The value as string interpolation renders it: an identifier in upper case, a number in decimal,
    // a byte string by its size.
    QString description() const requires typesafewrapper_detail::Describable<Value>
    {
        return typesafewrapper_detail::describe(m_rawValue);
    }

    // "TypesafeWrapper<LowercaseUUID, User>: 0A1B…" for log lines and test failures.
    QString debugDescription() const
    {
        return QStringLiteral("TypesafeWrapper<") + unqualifiedTypeName(typeid(Value*)) + QStringLiteral(", ")
            + unqualifiedTypeName(typeid(Tag*)) + QStringLiteral(">: ") + renderValue();
    }

    friend bool operator==(const TypesafeWrapper& a, const TypesafeWrapper& b) { return a.m_rawValue == b.m_rawValue; }
    friend bool operator<(const TypesafeWrapper& a, const TypesafeWrapper& b) { return a.m_rawValue < b.m_rawValue; }

private:
    QString renderValue() const
    {
        if constexpr (typesafewrapper_detail::Describable<Value>) {
            return description();
        } else {
            return QStringLiteral("…");
        }
    }

    Value m_rawValue;
};

template <typename Value, typename Tag>
size_t qHash(const TypesafeWrapper<Value, Tag>& wrapper, size_t seed = 0) noexcept
{
    return qHash(wrapper.rawValue(), seed);
}

template <typename T> inline constexpr bool isTypesafeWrapper = false;
template <typename Value, typename Tag> inline constexpr bool isTypesafeWrapper<TypesafeWrapper<Value, Tag>> = true;

// Tags of the identifiers and secrets the system passes around. Tags are never instantiated; types
// of the system that serve as tags (User, Lock, …) are declared where they are defined.
struct AESKeyWrapper;
struct CEKWrapper;
struct KEKWrapper;
struct RecoveryKeyWrapper;
struct NonceWrapper;
struct SaltWrapper;
template <typename Sealed> struct EncryptedWrapper;

} // namespace quillmar

template <typename Value, typename Tag> struct std::hash<quillmar::TypesafeWrapper<Value, Tag>> {
    size_t operator()(const quillmar::TypesafeWrapper<Value, Tag>& wrapper) const noexcept { return qHash(wrapper); }
};
