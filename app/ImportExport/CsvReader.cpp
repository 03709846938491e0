#include "app/ImportExport/CsvReader.h"

#include <csv.h>

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>

#include "app/ImportExport/PasswordImporterError.h"

namespace quillmar {

namespace {

// How much of the input is read at a time.
constexpr qint64 SliceBytes = 64 * 1024;

// libcsv trims spaces around unquoted cells unless told that nothing is a space.
int noSpace(unsigned char)
{
    return 0;
}

// What the parser's callbacks pass on. No exception may cross libcsv, which is C: a sink's wish to stop
// is kept here and honoured between calls into the parser.
struct Records {
    const CsvReader::Sink& sink;
    qsizetype maxCellBytes = -1;
    qsizetype column = 0;
    bool stopped = false;
    bool cellTooLong = false;
};

void endCell(void* cell, std::size_t length, void* data)
{
    auto* records = static_cast<Records*>(data);
    if (records->maxCellBytes >= 0 && qsizetype(length) > records->maxCellBytes) {
        records->cellTooLong = true;
        records->stopped = true;
    }
    if (!records->stopped) {
        records->sink.cell(records->column, QByteArrayView(static_cast<const char*>(cell), qsizetype(length)));
    }
    ++records->column;
}

void endRecord(int, void* data)
{
    auto* records = static_cast<Records*>(data);
    records->column = 0;
    if (!records->stopped) {
        records->stopped = !records->sink.recordEnded();
    }
}

// libcsv's state between records (its ROW_NOT_BEGUN).
constexpr int BetweenRecords = 0;

class Parser {
public:
    Parser()
    {
        if (csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
            throw std::bad_alloc();
        }
        csv_set_space_func(&m_parser, noSpace);
        // A long cell grows the parser's buffer by this much at a time, not by its default 128 bytes.
        csv_set_blk_size(&m_parser, 64 * 1024);
    }
    ~Parser() { csv_free(&m_parser); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    csv_parser* operator->() { return &m_parser; }
    csv_parser* get() { return &m_parser; }

private:
    csv_parser m_parser {};
};

void throwIfFailed(csv_parser* parser, qsizetype line)
{
    const int error = csv_error(parser);
    if (error == CSV_EPARSE) {
        throw PasswordImporterError::invalidCsv(line);
    }
    if (error != CSV_SUCCESS) {
        throw std::bad_alloc();
    }
}

} // namespace

QString CsvReader::text(QByteArrayView cell)
{
    // QString::fromUtf8 would drop a U+FEFF that opens a cell; only the file's own mark is not text.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(cell);
}

QList<QStringList> CsvReader::read(const QByteArray& bytes)
{
    QList<QStringList> records;
    QStringList current;
    const Sink sink {
        [&current](qsizetype, QByteArrayView cell) { current.append(text(cell)); },
        [&records, &current] {
            records.append(std::move(current));
            current = QStringList();
            return true;
        },
    };
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    read(buffer, sink);
    return records;
}

void CsvReader::read(QIODevice& input, const Sink& sink, qint64 maxBytes, qsizetype maxCellBytes)
{
    Parser parser;
    Records records { sink, maxCellBytes };
    // Fed one physical line (or the part of it in the slice) at a time, so that a fault is told with
    // its line. `line` is the line being fed; `recordLine` the one the current record began on.
    qsizetype line = 1;
    qsizetype recordLine = 1;
    // The slice before ended in CR: the line ended there, unless this slice goes on with its LF.
    bool pendingCR = false;
    const auto endLine = [&] {
        if (parser->pstate == BetweenRecords) {
            recordLine = line + 1;
        }
        ++line;
    };
    const auto feed = [&](QByteArrayView piece) {
        const std::size_t parsed
            = csv_parse(parser.get(), piece.data(), std::size_t(piece.size()), endCell, endRecord, &records);
        if (parsed != std::size_t(piece.size())) {
            throwIfFailed(parser.get(), line);
        }
        if (records.cellTooLong) {
            throw PasswordImporterError::cellTooLong(line, maxCellBytes);
        }
    };
    qint64 total = 0;
    bool first = true;
    while (!records.stopped) {
        const QByteArray slice = input.read(SliceBytes);
        if (slice.isEmpty()) {
            break;
        }
        total += slice.size();
        if (maxBytes >= 0 && total > maxBytes) {
            throw PasswordImporterError::tooLarge(maxBytes);
        }
        QByteArrayView text(slice);
        if (first) {
            first = false;
            if (text.startsWith("\xEF\xBB\xBF")) {
                text = text.sliced(3);
            }
        }
        if (pendingCR) {
            pendingCR = false;
            if (text.startsWith('\n')) {
                feed(text.first(1));
                text = text.sliced(1);
            }
            endLine();
        }
        while (!text.isEmpty() && !records.stopped) {
            qsizetype end = 0;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
                ++end;
            }
            if (end == text.size()) {
                // The line goes on in the next slice.
                feed(text);
                break;
            }
            if (text[end] == '\r' && end + 1 == text.size()) {
                feed(text);
                pendingCR = true;
                break;
            }
            const qsizetype length = end + (text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
            feed(text.first(length));
            text = text.sliced(length);
            endLine();
        }
    }
    if (records.stopped) {
        return;
    }
    if (pendingCR) {
        endLine();
    }
    if (csv_fini(parser.get(), endCell, endRecord, &records) != 0) {
        throwIfFailed(parser.get(), recordLine);
    }
    if (records.cellTooLong) {
        throw PasswordImporterError::cellTooLong(line, maxCellBytes);
    }
}

} // namespace quillmar
