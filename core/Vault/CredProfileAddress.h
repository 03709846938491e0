#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// One postal address of a profile record.
class CredProfileAddress {
public:
    // "home", "office", or any other text as it stands (`any`); kinds are equal by their text.
    class Type {
    public:
        static Type home() { return Type(QStringLiteral("home")); }
        static Type office() { return Type(QStringLiteral("office")); }
        explicit Type(QString rawValue)
            : m_rawValue(std::move(rawValue))
        {
        }
        const QString& rawValue() const { return m_rawValue; }
        bool isHome() const { return m_rawValue == QStringLiteral("home"); }
        bool isOffice() const { return m_rawValue == QStringLiteral("office"); }
        bool isAny() const { return !isHome() && !isOffice(); }
        friend bool operator==(const Type&, const Type&) = default;

    private:
        QString m_rawValue;
    };

    explicit CredProfileAddress(QJsonObject dictionary = {});
    CredProfileAddress(const std::optional<Type>& type, const std::optional<QString>& street,
        const std::optional<QString>& streetDetails, const std::optional<QString>& city,
        const std::optional<QString>& state, const std::optional<QString>& zipcode,
        const std::optional<QString>& country);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<Type> type() const;
    void setType(const std::optional<Type>& type);
    std::optional<QString> street() const { return m_storage.value<QString>(u"street"); }
    void setStreet(const std::optional<QString>& value) { m_storage.set(u"street", value); }
    std::optional<QString> streetDetails() const { return m_storage.value<QString>(u"streetDetails"); }
    void setStreetDetails(const std::optional<QString>& value) { m_storage.set(u"streetDetails", value); }
    std::optional<QString> city() const { return m_storage.value<QString>(u"city"); }
    void setCity(const std::optional<QString>& value) { m_storage.set(u"city", value); }
    std::optional<QString> state() const { return m_storage.value<QString>(u"state"); }
    void setState(const std::optional<QString>& value) { m_storage.set(u"state", value); }
    std::optional<QString> zipcode() const { return m_storage.value<QString>(u"zipcode"); }
    void setZipcode(const std::optional<QString>& value) { m_storage.set(u"zipcode", value); }
    std::optional<QString> country() const { return m_storage.value<QString>(u"country"); }
    void setCountry(const std::optional<QString>& value) { m_storage.set(u"country", value); }

    friend bool operator==(const CredProfileAddress& a, const CredProfileAddress& b);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
