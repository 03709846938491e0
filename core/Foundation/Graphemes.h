#pragma once

#include <QString>
#include <QStringList>

namespace quillmar {

// Texts counted and cut as a reader sees them: a letter with its combining accents, an emoji with
// its modifiers or joined family, a flag of two regional indicators each count as one character,
// never half of one.
class Graphemes {
public:
    Graphemes() = delete;

    // The text's user-perceived characters, in order.
    static QStringList of(const QString& text);
    static qsizetype count(const QString& text);
    // At most the first `count` characters of the text; the whole text when it is shorter.
    static QString left(const QString& text, qsizetype count);
    // Every word's first character upper case and its other characters lower case, words being
    // separated by white space only ("one-time password" -> "One-time Password").
    static QString capitalizedWords(const QString& text);
};

} // namespace quillmar
