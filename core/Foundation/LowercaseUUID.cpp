#include "core/Foundation/LowercaseUUID.h"

namespace quillmar {

namespace {

bool isHyphenatedUuid(QStringView text)
{
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') {
                return false;
            }
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

LowercaseUUID::LowercaseUUID()
    : m_uuid(QUuid::createUuid())
{
}

LowercaseUUID::LowercaseUUID(const QUuid& uuid)
    : m_uuid(uuid)
{
}

std::optional<LowercaseUUID> LowercaseUUID::fromString(QStringView text)
{
    if (!isHyphenatedUuid(text)) {
        return std::nullopt;
    }
    return LowercaseUUID(QUuid::fromString(text));
}

QString LowercaseUUID::uuidString() const
{
    return m_uuid.toString(QUuid::WithoutBraces);
}

QString LowercaseUUID::description() const
{
    return uuidString().toUpper();
}

QString LowercaseUUID::shortId() const
{
    return description().left(8);
}

} // namespace quillmar
