#include "core/PasswordScreens/FieldViewText.h"

#include "core/Foundation/Graphemes.h"

namespace quillmar {

QString FieldViewText::copiedDetail(const QString& title)
{
    return Graphemes::capitalizedWords(title) + QStringLiteral(" copied.");
}

} // namespace quillmar
