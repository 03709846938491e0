#include "app/ImportExport/CsvReader.h"

#include <csv.h>

#include <QByteArrayView>
#include <QStringDecoder>

#include "app/ImportExport/PasswordImporterError.h"

namespace quillmar {

namespace {

// libcsv trims spaces around unquoted cells unless told that nothing is a space.
int noSpace(unsigned char)
{
    return 0;
}

struct Records {
    QList<QStringList> records;
    QStringList current;
    // QString::fromUtf8 would drop a U+FEFF that opens a cell; only the file's own mark is not text.
    QStringDecoder decoder { QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom };
};

void endCell(void* cell, std::size_t length, void* data)
{
    auto* records = static_cast<Records*>(data);
    records->current.append(records->decoder(QByteArrayView(static_cast<const char*>(cell), qsizetype(length))));
}

void endRecord(int, void* data)
{
    auto* records = static_cast<Records*>(data);
    records->records.append(std::move(records->current));
    records->current = QStringList();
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
    }
    ~Parser() { csv_free(&m_parser); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    csv_parser* operator->() { return &m_parser; }
    csv_parser* get() { return &m_parser; }

private:
    csv_parser m_parser {};
};

// The length of the physical line at the start of `text`, its end included: through LF, through a
// CR not followed by LF, or to the end.
qsizetype lineLength(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            return i + 1;
        }
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return i + 1;
        }
    }
    return text.size();
}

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

QList<QStringList> CsvReader::read(const QByteArray& bytes)
{
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    Parser parser;
    Records records;
    // Fed one physical line at a time, so that a fault is told with its line.
    qsizetype line = 0;
    qsizetype recordLine = 1;
    while (!text.isEmpty()) {
        ++line;
        const qsizetype length = lineLength(text);
        const std::size_t parsed
            = csv_parse(parser.get(), text.data(), std::size_t(length), endCell, endRecord, &records);
        if (parsed != std::size_t(length)) {
            throwIfFailed(parser.get(), line);
        }
        text = text.sliced(length);
        if (parser->pstate == BetweenRecords) {
            recordLine = line + 1;
        }
    }
    if (csv_fini(parser.get(), endCell, endRecord, &records) != 0) {
        throwIfFailed(parser.get(), recordLine);
    }
    return records.records;
}

} // namespace quillmar
