#pragma once

#include <QStringList>

#include "base/Error.h"

namespace quillmar {

enum class DecodingErrorCode { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

// A value could not be decoded from its JSON or record form. Mirrors the four cases every decoder
// reports, with the coding path to the failing value and a developer-facing description.
class DecodingError : public CodedError<DecodingErrorCode> {
public:
    DecodingError(Code code, QStringList codingPath, QString debugDescription)
        : CodedError(code, describe(code, codingPath, debugDescription))
        , m_codingPath(std::move(codingPath))
        , m_debugDescription(std::move(debugDescription))
    {
    }

    static DecodingError typeMismatch(QStringList path, QString description)
    {
        return { Code::typeMismatch, std::move(path), std::move(description) };
    }
    static DecodingError valueNotFound(QStringList path, QString description)
    {
        return { Code::valueNotFound, std::move(path), std::move(description) };
    }
    static DecodingError keyNotFound(QStringList path, const QString& key)
    {
        return { Code::keyNotFound, std::move(path), QStringLiteral("No value associated with key \"%1\".").arg(key) };
    }
    static DecodingError dataCorrupted(QStringList path, QString description)
    {
        return { Code::dataCorrupted, std::move(path), std::move(description) };
    }

    const QStringList& codingPath() const { return m_codingPath; }
    // The path may hold a map's keys and the description the text that did not read.
    bool mayQuoteInput() const override { return true; }
    const QString& debugDescription() const { return m_debugDescription; }

    // The same error with `key` in front of its coding path, as an enclosing container reports it.
    DecodingError prefixed(const QString& key) const
    {
        QStringList path = m_codingPath;
        path.prepend(key);
        return { code(), path, m_debugDescription };
    }

private:
    static QString describe(Code code, const QStringList& path, const QString& description)
    {
        static constexpr const char* names[] = { "typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted" };
        const QString where = path.isEmpty() ? QString() : QStringLiteral(" at ") + path.join(u'.');
        return QString::fromLatin1(names[static_cast<int>(code)]) + where + QStringLiteral(": ") + description;
    }

    QStringList m_codingPath;
    QString m_debugDescription;
};

} // namespace quillmar
