#include "core/PasswordEditing/PinEntryRule.h"

namespace quillmar {

QString PinEntryRule::trimmed(const QString& text)
{
    // Decimal digits of any script, as the platform's digit class has them.
    const auto isDigit = [](QChar c) { return c.isDigit(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isDigit(text.at(begin))) {
        ++begin;
    }
    while (end > begin && !isDigit(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool PinEntryRule::isComplete(const QString& trimmedText, int count)
{
    return trimmedText.size() == count;
}

} // namespace quillmar
