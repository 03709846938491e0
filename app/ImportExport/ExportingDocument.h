#pragma once

#include <variant>

#include <QByteArray>
#include <QString>

namespace quillmar {

// The content of an export, built whole in memory before anything is written.
class ExportingDocument {
public:
    struct Json {
        QByteArray bytes;
    };
    struct Csv {
        QString text;
    };
    using Kind = std::variant<Json, Csv>;

    explicit ExportingDocument(Kind kind)
        : m_kind(std::move(kind))
    {
    }

    const Kind& kind() const { return m_kind; }
    bool isCsv() const { return std::holds_alternative<Csv>(m_kind); }
    // The file's bytes: JSON unchanged, CSV as UTF-8 without a byte-order mark.
    QByteArray bytes() const;

    // Writes the file whole or not at all, readable by its owner only from its first byte (a file
    // system without permissions is logged and written anyway). Throws ExportFileError with the
    // failure's text, the old file left as it was. The content is never logged.
    void write(const QString& path) const;

private:
    Kind m_kind;
};

} // namespace quillmar
