#include "core/DesignKit/PersonNameComponents.h"

#include <algorithm>

#include <QStringList>

namespace quillmar {

std::optional<PersonNameComponents> PersonNameComponents::parse(const QString& fullName)
{
    const QString text = fullName.simplified();
    QStringList givenWords;
    QString familyName;
    // "Lee, Ann": the family name comes first, the given name follows the comma.
    if (const qsizetype comma = text.indexOf(u','); comma >= 0) {
        givenWords = text.mid(comma + 1).split(u' ', Qt::SkipEmptyParts);
        familyName = text.left(comma).trimmed();
    } else {
        givenWords = text.split(u' ', Qt::SkipEmptyParts);
        if (givenWords.size() > 1) {
            familyName = givenWords.last();
        }
    }
    if (givenWords.isEmpty()
        || !std::any_of(givenWords.first().cbegin(), givenWords.first().cend(), [](QChar c) { return c.isLetter(); })) {
        return std::nullopt;
    }
    return PersonNameComponents { givenWords.first(), familyName };
}

} // namespace quillmar
