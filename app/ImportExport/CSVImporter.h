#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include "app/ImportExport/PasswordImporter.h"

namespace quillmar {

// Comma-separated password files with a header line, this application's own export among them.
// Columns are found by header name, compared without regard to letter case and never trimmed; when
// two headers name the same column, the later one wins. Every data row with a non-empty cell gives
// one entry; no cell is trimmed or changed.
class CSVImporter : public PasswordImporter {
public:
    // Throws PasswordImporterError: `invalidCsv` for text that is not CSV, `invalidFileFormat` when
    // there is no header line, `notEnoughField` when no header names the username, the password or
    // the address. Logs the columns found. `now` tells where seconds end and milliseconds begin.
    CSVImporter(const QByteArray& data, const QDateTime& now);

    QString title() const override;
    FileType fileType() const override;
    QList<ImportedPassword> importPasswords() const override;

    // The platform's reading of a text as a Boolean: after leading white space, an optional sign and
    // leading zeros, true when the next character is Y, y, T, t or a digit 1 to 9.
    static bool boolValue(const QString& text);
    // A whole decimal integer within 64 bits: seconds since 1970, or milliseconds when it lies beyond
    // 365,000 days from `now`. Anything else is no date.
    static std::optional<QDateTime> parseTimestamp(const QString& text, const QDateTime& now);

private:
    // A column's position in the header, or -1 for a column the file lacks.
    struct Columns {
        qsizetype username = -1;
        qsizetype password = -1;
        qsizetype url = -1;
        qsizetype title = -1;
        qsizetype note = -1;
        qsizetype OTPAuth = -1;
        qsizetype favorited = -1;
        qsizetype archived = -1;
        qsizetype created = -1;
        qsizetype updated = -1;
        qsizetype lastUsed = -1;
    };

    ImportedPassword importRow(const QStringList& row) const;
    QString describeColumns() const;

    QStringList m_header;
    QList<QStringList> m_rows;
    Columns m_columns;
    QDateTime m_now;
};

} // namespace quillmar
