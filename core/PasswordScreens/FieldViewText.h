#pragma once

#include <QString>

namespace quillmar {

// Texts of the item's field views.
class FieldViewText {
public:
    FieldViewText() = delete;

    // Every word's first letter upper case and its other letters lower case ("user NAME" -> "User
    // Name"); digits belong to their word, accents to their letter.
    static QString capitalized(const QString& text);
    // The banner after a field's value was copied: "Username copied." for the field "username".
    static QString copiedDetail(const QString& title);
    // The banner after a secret was copied, whatever the field.
    static QString passwordCopied() { return QStringLiteral("Password copied"); }
};

} // namespace quillmar
