#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace quillmar {

// Splits comma-separated text into records of cells, on libcsv in strict mode. Quoted cells keep
// commas, doubled quotes and line breaks; records end in LF, CRLF or CR; blank lines are no records;
// nothing is trimmed. A stray or unterminated quote fails the whole text instead of merging records.
// A leading UTF-8 byte-order mark is dropped, and each cell is decoded as UTF-8 with invalid bytes
// replaced. Reentrant: any thread.
class CsvReader {
public:
    CsvReader() = delete;

    // Every record in file order. Throws PasswordImporterError `invalidCsv` with the line at which
    // the fault was found (an unterminated quote: the line its record began on).
    static QList<QStringList> read(const QByteArray& bytes);
};

} // namespace quillmar
