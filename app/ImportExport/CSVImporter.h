#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QStringList>

#include "app/ImportExport/PasswordImporter.h"

namespace quillmar {

// Comma-separated password files with a header line, this application's own export among them.
// Columns are found by header name, compared without regard to letter case and never trimmed; when
// two headers name the same column, the later one wins. Every data row with a non-empty cell gives
// one entry; no cell is trimmed or changed. The file is read in slices and each row turned into its
// entry at once, keeping only the cells of the columns found, so that memory follows the entries.
class CSVImporter : public PasswordImporter {
public:
    // Throws PasswordImporterError: `invalidCsv` for text that is not CSV, `invalidFileFormat` when
    // there is no header line, `notEnoughField` when no header names the username, the password or
    // the address, `tooLarge` past `MaxFileBytes`, `tooManyEntries` past `MaxEntries` data rows and
    // `cellTooLong` for a cell past `MaxCellBytes` (each without reading further). Logs the columns found. `now` tells
    // where seconds end and milliseconds begin.
    CSVImporter(QIODevice& input, const QDateTime& now);
    CSVImporter(const QByteArray& data, const QDateTime& now);

    QString title() const override;
    FileType fileType() const override;
    QList<ImportedPassword> importPasswords() const override;
    QList<ImportedPassword> takePasswords() override;

    // The platform's reading of a text as a Boolean: after leading white space, an optional sign and
    // leading zeros, true when the next character is Y, y, T, t or a digit 1 to 9.
    static bool boolValue(const QString& text);
    // A whole decimal integer within 64 bits: seconds since 1970, or milliseconds when it lies beyond
    // 365,000 days from `now`. Anything else is no date.
    static std::optional<QDateTime> parseTimestamp(const QString& text, const QDateTime& now);

private:
    enum Field { Username, Password, Url, Title, Note, OTPAuth, Favorited, Archived, Created, Updated, LastUsed };
    static constexpr std::size_t FieldCount = LastUsed + 1;
    // A field's column: its position in the header (-1 for a column the file lacks) and its header.
    struct Column {
        qsizetype position = -1;
        QString header;
    };
    // The cells of one row for the fields, absent where the file or the row lacks the column.
    using Cells = std::array<std::optional<QString>, FieldCount>;

    void read(QIODevice& input);
    void readHeaderCell(qsizetype position, const QString& header);
    bool hasRequiredColumns() const;
    ImportedPassword importRow(const Cells& row) const;
    QString describeColumns() const;

    std::array<Column, FieldCount> m_columns;
    QList<ImportedPassword> m_entries;
    QDateTime m_now;
};

} // namespace quillmar
