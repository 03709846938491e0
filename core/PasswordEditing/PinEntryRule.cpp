#include "core/PasswordEditing/PinEntryRule.h"

#include "core/Foundation/Graphemes.h"

namespace quillmar {

QString PinEntryRule::trimmed(const QString& text)
{
    // Decimal digits of any script, as the platform's digit class has them; a digit written as a
    // surrogate pair is read as one code point.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const bool pair = QChar::isHighSurrogate(text.at(begin).unicode()) && begin + 1 < end
            && QChar::isLowSurrogate(text.at(begin + 1).unicode());
        const char32_t point
            = pair ? QChar::surrogateToUcs4(text.at(begin), text.at(begin + 1)) : text.at(begin).unicode();
        if (QChar::isDigit(point)) {
            break;
        }
        begin += pair ? 2 : 1;
    }
    while (end > begin) {
        const bool pair = QChar::isLowSurrogate(text.at(end - 1).unicode()) && end - 1 > begin
            && QChar::isHighSurrogate(text.at(end - 2).unicode());
        const char32_t point
            = pair ? QChar::surrogateToUcs4(text.at(end - 2), text.at(end - 1)) : text.at(end - 1).unicode();
        if (QChar::isDigit(point)) {
            break;
        }
        end -= pair ? 2 : 1;
    }
    return text.mid(begin, end - begin);
}

bool PinEntryRule::isComplete(const QString& trimmedText, int count)
{
    return characterCount(trimmedText) == count;
}

qsizetype PinEntryRule::characterCount(const QString& text)
{
    return Graphemes::count(text);
}

} // namespace quillmar
