#pragma once

#include <QString>

namespace quillmar {

// Texts of the item's field views.
class FieldViewText {
public:
    FieldViewText() = delete;

    // The banner after a field's value was copied: "Username copied." for the field "username".
    static QString copiedDetail(const QString& title);
    // The banner after a secret was copied, whatever the field.
    static QString passwordCopied() { return QStringLiteral("Password copied"); }
};

} // namespace quillmar
