#include "core/Account/GivenName.h"

#include <QStringList>

namespace quillmar {

QString givenName(const QString& fullName)
{
    QString text = fullName.simplified();
    // "Lee, Ann": the given name follows the comma.
    if (const qsizetype comma = text.indexOf(u','); comma >= 0) {
        text = text.mid(comma + 1).trimmed();
    }
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()
        || !std::any_of(words.first().cbegin(), words.first().cend(), [](QChar c) { return c.isLetter(); })) {
        return fullName;
    }
    return words.first();
}

} // namespace quillmar
