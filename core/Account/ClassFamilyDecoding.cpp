#include "core/Account/ClassFamilyDecoding.h"

#include <QRegularExpression>

#include "base/QMLogger.h"

namespace quillmar {

namespace detail {

void logSkippedFamilyElement(QStringView familyName, QStringView listKeyTypeName, const std::exception& error)
{
    const auto* decoding = dynamic_cast<const DecodingError*>(&error);
    if (decoding && decoding->code() == DecodingErrorCode::keyNotFound) {
        static const QRegularExpression missingKey(QStringLiteral("key \"([^\"]*)\""));
        const QString key = missingKey.match(decoding->debugDescription()).captured(1);
        QMLogger::generic().error(u"Failed to decode class family %s for key %s: %s",
            { familyName, QStringLiteral("CodingKeys(stringValue: \"%1\")").arg(key), decoding->debugDescription() });
    } else if (decoding && decoding->code() == DecodingErrorCode::dataCorrupted) {
        QMLogger::generic().error(u"Failed to decode class family %s for key %s: %s",
            { familyName, listKeyTypeName, decoding->debugDescription() });
    } else {
        QMLogger::generic().error(u"Failed to decode class family %s: %@", { familyName, error });
    }
}

} // namespace detail

QJsonArray withSkippedElements(QJsonArray written, const QList<SkippedElement>& skipped)
{
    for (const SkippedElement& element : skipped) {
        written.insert(std::min(element.index, written.size()), element.value);
    }
    return written;
}

} // namespace quillmar
