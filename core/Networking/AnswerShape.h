#pragma once

#include <QByteArrayView>

namespace quillmar {

// What a JSON text holds, counted in one pass that builds nothing: how deep it nests, how many
// containers and values a parser makes of it, and how many bytes its strings take. A parser pays per
// value far more than the value's text (Qt's tree of "[[0]]" repeated takes some fifty times the
// text, simdjson's index four bytes for every byte of "0,0,0"), so an answer of the web service is
// judged by these counts before a parser is run on it.
// The text is not checked as JSON. A malformed one is counted as far as it goes: a parser makes no more
// of it before failing than the counts say.
struct AnswerShape {
    // Objects and arrays.
    qsizetype containers = 0;
    // Strings (member names among them), numbers, true, false and null; anything else that stands
    // between separators counts as one too.
    qsizetype scalars = 0;
    // Member names, the strings followed by a colon (each is counted among `scalars` too).
    qsizetype keys = 0;
    // The bytes between the quotes of every string, escapes as written.
    qsizetype stringBytes = 0;
    // What simdjson indexes: every brace, bracket, colon and comma outside strings and the first byte
    // of every scalar.
    qsizetype structurals = 0;
    // The deepest nesting of objects and arrays.
    int depth = 0;
    // Some member name holds an underscore or an escape: the answer's decoder may rename it, making a
    // second tree of the containers above it.
    bool renamableKey = false;

    static AnswerShape of(QByteArrayView text);

    // Whether `c` is JSON's blank between tokens.
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // The closing quote of the string whose characters start at `from`, or `end` when it has none: a
    // quote after an odd run of backslashes is escaped, as a JSON parser reads it.
    static const char* closingQuote(const char* from, const char* end);
};

} // namespace quillmar
