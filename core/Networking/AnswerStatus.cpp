#include "core/Networking/AnswerStatus.h"

#include <cstring>

namespace quillmar {

namespace {

// A cursor over the answer's bytes; every step fails (returns false) at the end of the text.
class AnswerStatusScanner {
public:
    explicit AnswerStatusScanner(QByteArrayView text)
        : m_position(text.data())
        , m_end(text.data() + text.size())
    {
    }

    bool atEnd() const { return m_position == m_end; }

    void skipWhitespace()
    {
        while (m_position != m_end && isWhitespace(*m_position)) {
            ++m_position;
        }
    }

    bool consume(char c)
    {
        if (m_position == m_end || *m_position != c) {
            return false;
        }
        ++m_position;
        return true;
    }

    // A key between quotes; false for a key with an escape, whose meaning only a parser should judge.
    bool readPlainKey(QByteArrayView& key)
    {
        if (!consume('"')) {
            return false;
        }
        const char* start = m_position;
        while (m_position != m_end && *m_position != '"') {
            if (*m_position == '\\') {
                return false;
            }
            ++m_position;
        }
        if (m_position == m_end) {
            return false;
        }
        key = QByteArrayView(start, m_position - start);
        ++m_position;
        return true;
    }

    // The number 0 exactly as written: "0.0", "-0" or "0e1" are left to the full decoder.
    bool consumePlainZero()
    {
        if (!consume('0')) {
            return false;
        }
        return m_position != m_end && (isWhitespace(*m_position) || *m_position == ',' || *m_position == '}');
    }

    // One member's value, whatever it holds; arrays and objects by their nesting, strings by their
    // closing quote.
    bool skipValue()
    {
        if (m_position == m_end) {
            return false;
        }
        if (*m_position == '"') {
            return skipString();
        }
        if (*m_position == '{' || *m_position == '[') {
            int depth = 0;
            while (m_position != m_end) {
                const char c = *m_position;
                if (c == '"') {
                    if (!skipString()) {
                        return false;
                    }
                    continue;
                }
                ++m_position;
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0) {
                        return true;
                    }
                }
            }
            return false;
        }
        // A number or a literal runs to the next separator.
        while (m_position != m_end && !isWhitespace(*m_position) && *m_position != ',' && *m_position != '}') {
            ++m_position;
        }
        return true;
    }

private:
    static bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // From an opening quote past its closing one. Strings are almost all of a download (base64), so
    // the closing quote is looked for with memchr; a quote after an odd run of backslashes is escaped.
    bool skipString()
    {
        ++m_position;
        while (m_position != m_end) {
            const auto* quote = static_cast<const char*>(std::memchr(m_position, '"', size_t(m_end - m_position)));
            if (!quote) {
                m_position = m_end;
                return false;
            }
            const char* before = quote;
            while (before != m_position && before[-1] == '\\') {
                --before;
            }
            m_position = quote + 1;
            if ((quote - before) % 2 == 0) {
                return true;
            }
        }
        return false;
    }

    const char* m_position;
    const char* m_end;
};

} // namespace

bool AnswerStatus::isPlainSuccess(QByteArrayView body)
{
    AnswerStatusScanner scanner(body);
    scanner.skipWhitespace();
    if (!scanner.consume('{')) {
        return false;
    }
    bool succeeded = false;
    scanner.skipWhitespace();
    if (scanner.consume('}')) {
        return false;
    }
    for (;;) {
        QByteArrayView key;
        if (!scanner.readPlainKey(key)) {
            return false;
        }
        scanner.skipWhitespace();
        if (!scanner.consume(':')) {
            return false;
        }
        scanner.skipWhitespace();
        if (key == QByteArrayView("status")) {
            // A second "status" is left to the parser, which decides which one counts.
            if (succeeded || !scanner.consumePlainZero()) {
                return false;
            }
            succeeded = true;
        } else if (!scanner.skipValue()) {
            return false;
        }
        scanner.skipWhitespace();
        if (scanner.consume('}')) {
            break;
        }
        if (!scanner.consume(',')) {
            return false;
        }
        scanner.skipWhitespace();
    }
    scanner.skipWhitespace();
    return succeeded && scanner.atEnd();
}

} // namespace quillmar
