#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

class QIODevice;

namespace quillmar {

// Splits comma-separated text into records of cells, on libcsv in strict mode. Quoted cells keep
// commas, doubled quotes and line breaks; records end in LF, CRLF or CR; blank lines are no records;
// nothing is trimmed. A stray or unterminated quote fails the whole text instead of merging records.
// A leading UTF-8 byte-order mark is dropped, and each cell is decoded as UTF-8 with invalid bytes
// replaced. Reentrant: any thread.
class CsvReader {
public:
    // What a streaming read hands over, in file order: each cell's raw bytes with its position in the
    // record (valid during the call only), then the end of the record; `recordEnded` returns false to
    // stop the read there.
    struct Sink {
        std::function<void(qsizetype column, QByteArrayView cell)> cell;
        std::function<bool()> recordEnded;
    };

    CsvReader() = delete;

    // Every record in file order. Throws PasswordImporterError `invalidCsv` with the line at which
    // the fault was found (an unterminated quote: the line its record began on).
    static QList<QStringList> read(const QByteArray& bytes);
    // Reads `input` in slices, so that only a cell at a time is held besides what `sink` keeps. Throws
    // as `read` does, `tooLarge` once more than `maxBytes` were read and `cellTooLong` for a cell of
    // more than `maxCellBytes` bytes (each limit when it is not negative), with the line it ends on.
    static void read(QIODevice& input, const Sink& sink, qint64 maxBytes = -1, qsizetype maxCellBytes = -1);
    // A cell's text, as `read` decodes it.
    static QString text(QByteArrayView cell);
};

} // namespace quillmar
