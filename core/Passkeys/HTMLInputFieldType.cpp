#include "core/Passkeys/HTMLInputFieldType.h"

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

HTMLInputFieldType HTMLInputFieldType::of(Kind kind)
{
    return HTMLInputFieldType(quillmar::rawValue(kind).toString());
}

QList<HTMLInputFieldType> HTMLInputFieldType::allCases()
{
    return { text(), email(), url(), password() };
}

HTMLInputFieldType::Kind HTMLInputFieldType::kind() const
{
    return enumFromRawValue<Kind>(QStringView(m_rawValue)).value_or(Kind::unknown);
}

QString HTMLInputFieldType::label() const
{
    const Kind known = kind();
    return known == Kind::unknown ? m_rawValue : enumText(known);
}

HTMLInputFieldType HTMLInputFieldType::fromJsonValue(const QJsonValue& value)
{
    return HTMLInputFieldType(json::decode<QString>(value));
}

} // namespace quillmar
