#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "core/Foundation/RecordCodecs.h"

namespace quillmar {

// The storage of a dictionary record: one JSON object, kept whole. Every key it was given stays,
// with its value untouched, until a write to that key replaces it; reads convert anew each time and
// never fail. A record type holds one and offers typed properties over fixed keys:
//
//     class Address {
//     public:
//         explicit Address(QJsonObject dictionary = {}) : m_storage(std::move(dictionary)) { }
//         QJsonObject rawDictionary() const { return m_storage.rawDictionary(); }
//
//         QString street() const { return m_storage.text(u"street"); }             // "" when unreadable
//         void setStreet(const QString& street) { m_storage.set(u"street", street); }
//         std::optional<QString> city() const { return m_storage.value<QString>(u"city"); }
//         void setCity(const std::optional<QString>& city) { m_storage.set(u"city", city); } // none removes
//     private:
//         RecordStorage m_storage;
//     };
//
// `value<T>` reads any type that has a `RecordCodec` (RecordCodecs.h): QString, bool, quint32,
// qint64, QDateTime (milliseconds since 1970), QByteArray (Base64), typed UUID identifiers, tabled
// enumerations, nested dictionary records, QList of any of these (unreadable elements skipped) and
// QMap from identifier to count. It gives none for a missing key or a value of another kind; the
// named getters below give the usual default instead. Such a record type nests in another one by
// `value<Address>(u"address")` / `list<Address>(u"addresses")`, as does RecordStorage itself.
class RecordStorage {
public:
    RecordStorage() = default;
    explicit RecordStorage(QJsonObject dictionary)
        : m_dictionary(std::move(dictionary))
    {
    }

    // The dictionary as given, with the writes made since.
    const QJsonObject& rawDictionary() const { return m_dictionary; }

    bool contains(QStringView key) const { return m_dictionary.contains(key); }

    // The value under `key` read as `T`; none when missing or of another kind.
    template <typename T> std::optional<T> value(QStringView key) const
    {
        return RecordCodec<T>::decode(m_dictionary.value(key));
    }

    // Text; "" when missing or not text.
    QString text(QStringView key) const { return value<QString>(key).value_or(QString()); }
    // A boolean (also the numbers 1 and 0); false otherwise.
    bool flag(QStringView key) const { return value<bool>(key).value_or(false); }
    // A whole number from 0 to 4294967295; 0 otherwise.
    quint32 uint32(QStringView key) const { return value<quint32>(key).value_or(0); }
    // A whole 64-bit number; 0 otherwise.
    qint64 count(QStringView key) const { return value<qint64>(key).value_or(0); }
    // The readable elements of an array, in order; empty when the value is no array.
    template <typename T> QList<T> list(QStringView key) const { return value<QList<T>>(key).value_or(QList<T>()); }

    // Replaces the value under `key`; writing none removes the key.
    template <typename T> void set(QStringView key, const std::optional<T>& value)
    {
        store(key, RecordCodec<T>::encode(value));
    }
    template <typename T> void set(QStringView key, const T& value) { store(key, RecordCodec<T>::encode(value)); }

    void remove(QStringView key) { m_dictionary.remove(key); }

private:
    void store(QStringView key, const QJsonValue& value)
    {
        if (value.isUndefined()) {
            m_dictionary.remove(key);
        } else {
            m_dictionary.insert(key, value);
        }
    }

    QJsonObject m_dictionary;
};

} // namespace quillmar
