#include "core/Foundation/Graphemes.h"

#include <QTextBoundaryFinder>

namespace quillmar {

QStringList Graphemes::of(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > start; end = finder.toNextBoundary()) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

qsizetype Graphemes::count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype counted = 0;
    while (finder.toNextBoundary() > 0) {
        ++counted;
    }
    return counted;
}

QString Graphemes::left(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= 0) {
            break;
        }
        end = next;
    }
    return text.left(end);
}

QString Graphemes::capitalizedWords(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    // Case is changed a whole character at a time: QChar's own mapping leaves a letter outside the
    // basic plane (two UTF-16 units) as it was, and a combining accent stays with its letter.
    for (const QString& character : of(text)) {
        if (character.front().isSpace()) {
            result += character;
            wordStart = true;
        } else {
            result += wordStart ? character.toUpper() : character.toLower();
            wordStart = false;
        }
    }
    return result;
}

} // namespace quillmar
