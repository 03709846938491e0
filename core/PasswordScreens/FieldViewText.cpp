#include "core/PasswordScreens/FieldViewText.h"

namespace quillmar {

QString FieldViewText::capitalized(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isLetter()) {
            result.append(wordStart ? c.toUpper() : c.toLower());
            wordStart = false;
            continue;
        }
        result.append(c);
        if (c.isNumber()) {
            wordStart = false;
        } else if (!c.isMark()) {
            wordStart = true;
        }
    }
    return result;
}

QString FieldViewText::copiedDetail(const QString& title)
{
    return capitalized(title) + QStringLiteral(" copied.");
}

} // namespace quillmar
