// The export's own CSV writer against libcsv, the reader the import uses: whatever the cells hold
// (commas, quotes, line breaks of every kind, spaces, formula signs, any UTF-8), the rows read back
// from the written text are the rows written. The reader also reads every text without crashing.

#include "app/ImportExport/CsvReader.h"
#include "app/ImportExport/ExportedCSVPassword.h"
#include "base/Error.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    try {
        CsvReader::read(input);
    } catch (const Error&) {
        // Refusing a text is allowed; crashing is not.
    }

    // Rows split at 0x1E, cells at 0x1F, each row as wide as the export's header.
    const QStringList header = ExportedCSVPassword::csvHeader();
    QList<QStringList> rows;
    for (const QByteArray& line : input.split('\x1e')) {
        QStringList cells;
        for (const QByteArray& cell : line.split('\x1f')) {
            cells.append(QString::fromUtf8(cell));
        }
        cells.resize(header.size());
        rows.append(cells);
    }
    const QByteArray written = ExportedCSVPassword::serialize(header, rows).toUtf8();
    QList<QStringList> read;
    try {
        read = CsvReader::read(written);
    } catch (const Error&) {
        fuzz::require(false, "the reader takes every text the writer writes");
    }
    QList<QStringList> expected { header };
    expected.append(rows);
    fuzz::require(read == expected, "the rows read back are the rows written");
    return 0;
}
