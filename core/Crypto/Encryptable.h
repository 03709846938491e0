#pragma once

#include <concepts>
#include <typeinfo>

#include <QByteArray>
#include <QString>

#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

// A value that the crypto code can seal or encrypt: it converts to bytes and back, and building it
// from bytes cannot fail. Plain bytes and every wrapper over bytes, whatever its tag, qualify.
template <typename T>
concept BytesWrapper = isTypesafeWrapper<T> && std::same_as<typename T::ValueType, QByteArray>;

template <typename T>
concept Encryptable = std::same_as<T, QByteArray> || BytesWrapper<T>;

template <Encryptable T> const QByteArray& encryptableBytes(const T& value)
{
    if constexpr (std::same_as<T, QByteArray>) {
        return value;
    } else {
        return value.rawValue();
    }
}

template <Encryptable T> T encryptableFromBytes(QByteArray bytes)
{
    if constexpr (std::same_as<T, QByteArray>) {
        return bytes;
    } else {
        return T(std::move(bytes));
    }
}

// A ciphertext made by RSA or AES-ECB, typed by what it decrypts to.
template <Encryptable Plain> using Encrypted = TypesafeWrapper<QByteArray, EncryptedWrapper<Plain>>;

// The name a crypto log line gives a key or value type: "Data" for bytes,
// "TypesafeWrapper<Data, CEKWrapper>" for tagged bytes, the bare class name otherwise. Every seal and
// open passes it along, and demangling costs more than opening a small item: made once per type.
template <typename T> const QString& cryptoTypeName()
{
    static const QString name = [] {
        if constexpr (std::same_as<T, QByteArray>) {
            return QStringLiteral("Data");
        } else if constexpr (BytesWrapper<T>) {
            return QString(QStringLiteral("TypesafeWrapper<Data, ") + unqualifiedTypeName(typeid(typename T::TagType*))
                + QStringLiteral(">"));
        } else {
            return unqualifiedTypeName(typeid(T*));
        }
    }();
    return name;
}

} // namespace quillmar
