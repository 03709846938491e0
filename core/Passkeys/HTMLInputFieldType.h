#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "base/EnumTable.h"

namespace quillmar {

// The kind of one web-form input, kept as the HTML type text the browser reported. The five known
// texts (matched case-sensitively) are their kinds; any other text is `unknown`, carrying that text,
// so a kind made as unknown("text") is `text`. Kinds compare by their raw value.
class HTMLInputFieldType {
public:
    enum class Kind { unknown, text, email, password, url, selectOne };

    explicit HTMLInputFieldType(QString rawValue)
        : m_rawValue(std::move(rawValue))
    {
    }

    static HTMLInputFieldType unknown(const QString& text) { return HTMLInputFieldType(text); }
    static HTMLInputFieldType text() { return of(Kind::text); }
    static HTMLInputFieldType email() { return of(Kind::email); }
    static HTMLInputFieldType password() { return of(Kind::password); }
    static HTMLInputFieldType url() { return of(Kind::url); }
    static HTMLInputFieldType selectOne() { return of(Kind::selectOne); }

    // The kinds a user may add to an item, in the order offered: text, email, url, password.
    static QList<HTMLInputFieldType> allCases();

    const QString& rawValue() const { return m_rawValue; }
    Kind kind() const;
    // The display name: "Text", "Email Address", …; the carried text for an unknown kind.
    QString label() const;

    // Decoded from a JSON string, any string; anything else throws `DecodingError`.
    static HTMLInputFieldType fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const { return m_rawValue; }

    friend bool operator==(const HTMLInputFieldType&, const HTMLInputFieldType&) = default;

private:
    static HTMLInputFieldType of(Kind kind);

    QString m_rawValue;
};

inline size_t qHash(const HTMLInputFieldType& type, size_t seed = 0) noexcept
{
    return qHash(type.rawValue(), seed);
}

// Raw values and display names of the known kinds; `unknown` has neither (it carries its own text).
template <>
inline constexpr auto enumTable<HTMLInputFieldType::Kind> = makeEnumTable<HTMLInputFieldType::Kind, QStringView>(
    u"HTMLInputFieldType",
    {
        { HTMLInputFieldType::Kind::text, u"text", u"Text" },
        { HTMLInputFieldType::Kind::email, u"email", u"Email Address" },
        { HTMLInputFieldType::Kind::password, u"password", u"Password" },
        { HTMLInputFieldType::Kind::url, u"url", u"URL" },
        { HTMLInputFieldType::Kind::selectOne, u"select-one", u"Option" },
    },
    HTMLInputFieldType::Kind::unknown);

} // namespace quillmar
