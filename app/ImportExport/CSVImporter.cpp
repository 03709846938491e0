#include "app/ImportExport/CSVImporter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <utility>

#include <QBuffer>

#include "app/ImportExport/CsvReader.h"
#include "app/ImportExport/PasswordImporterError.h"
#include "base/QMLogger.h"
#include "core/Foundation/DateExtensions.h"

namespace quillmar {

namespace {

// Counts up to this many seconds after now are seconds; larger ones are milliseconds.
constexpr qint64 SecondsLimitAfterNow = 31'536'000'000LL;

// The header names of each field, in the order of the fields. The first three are required.
const std::array<std::array<QStringView, 4>, 11>& fieldNames()
{
    static const std::array<std::array<QStringView, 4>, 11> names { {
        { u"username", u"login", u"login name", {} },
        { u"password", u"pwd", {}, {} },
        { u"url", u"website", {}, {} },
        { u"name", u"title", u"account", {} },
        { u"note", u"notes", u"extra", u"comments" },
        { u"OTPAuth", {}, {}, {} },
        { u"fav", u"favorite", u"favorited", {} },
        { u"archived", {}, {}, {} },
        { u"timeCreated", {}, {}, {} },
        { u"timePasswordChanged", {}, {}, {} },
        { u"timeLastUsed", {}, {}, {} },
    } };
    return names;
}

// The number of line ends in what is left of `input`, counted up to `limit`, where the device can go back
// to where it was; else 0. The entries' list is made at its size once, instead of growing by copies.
qsizetype lineCountUpTo(QIODevice& input, qsizetype limit)
{
    if (input.isSequential()) {
        return 0;
    }
    const qint64 start = input.pos();
    qsizetype lines = 0;
    char last = 0;
    while (lines < limit) {
        const QByteArray slice = input.read(64 * 1024);
        if (slice.isEmpty()) {
            break;
        }
        for (const char c : slice) {
            lines += c == '\n' ? (last == '\r' ? 0 : 1) : (c == '\r' ? 1 : 0);
            last = c;
        }
    }
    if (!input.seek(start)) {
        return 0;
    }
    return std::min(lines + 1, limit);
}

std::optional<QString> nonEmpty(const std::optional<QString>& cell)
{
    return cell && !cell->isEmpty() ? cell : std::nullopt;
}

} // namespace

CSVImporter::CSVImporter(const QByteArray& data, const QDateTime& now)
    : m_now(now)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    read(buffer);
}

CSVImporter::CSVImporter(QIODevice& input, const QDateTime& now)
    : m_now(now)
{
    read(input);
}

void CSVImporter::read(QIODevice& input)
{
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(fieldNames())>> == FieldCount);
    bool header = true;
    qsizetype rows = 0;
    bool blank = true;
    Cells cells;
    const CsvReader::Sink sink {
        [&](qsizetype column, QByteArrayView cell) {
            if (header) {
                readHeaderCell(column, CsvReader::text(cell));
                return;
            }
            blank = blank && cell.isEmpty();
            for (std::size_t field = 0; field < FieldCount; ++field) {
                if (m_columns[field].position == column) {
                    cells[field] = CsvReader::text(cell);
                }
            }
        },
        [&] {
            if (header) {
                // Nothing may be thrown through the parser: a header that lacks a column stops it.
                header = false;
                return hasRequiredColumns();
            }
            if (++rows > MaxEntries) {
                return false;
            }
            // A row of empty cells (",,,") is a spreadsheet's padding, not an entry.
            if (!blank) {
                m_entries.append(importRow(cells));
            }
            blank = true;
            cells = Cells();
            return true;
        },
    };
    m_entries.reserve(lineCountUpTo(input, MaxEntries + 1));
    CsvReader::read(input, sink, MaxFileBytes, MaxCellBytes);
    if (header) {
        throw PasswordImporterError::invalidFileFormat();
    }
    if (!hasRequiredColumns()) {
        throw PasswordImporterError::notEnoughField();
    }
    QMLogger::importer().info(u"Found columns: %s", { describeColumns() });
    if (rows > MaxEntries) {
        throw PasswordImporterError::tooManyEntries(MaxEntries);
    }
}

void CSVImporter::readHeaderCell(qsizetype position, const QString& header)
{
    const QString lowered = header.toLower();
    for (std::size_t field = 0; field < FieldCount; ++field) {
        for (const QStringView name : fieldNames()[field]) {
            if (!name.isEmpty() && lowered == name.toString().toLower()) {
                m_columns[field] = { position, header };
            }
        }
    }
}

bool CSVImporter::hasRequiredColumns() const
{
    return m_columns[Username].position >= 0 && m_columns[Password].position >= 0 && m_columns[Url].position >= 0;
}

QString CSVImporter::title() const
{
    return u"Select CSV File"_qs;
}

PasswordImporter::FileType CSVImporter::fileType() const
{
    return FileType::commaSeparatedText;
}

QList<ImportedPassword> CSVImporter::importPasswords() const
{
    QList<ImportedPassword> entries = m_entries;
    for (ImportedPassword& entry : entries) {
        entry.id = QUuid::createUuid();
    }
    return entries;
}

QList<ImportedPassword> CSVImporter::takePasswords()
{
    // Their ids are fresh: no call gave them out before.
    return std::exchange(m_entries, {});
}

ImportedPassword CSVImporter::importRow(const Cells& row) const
{
    ImportedPassword entry;
    entry.title = nonEmpty(row[Title]);
    entry.username = row[Username].value_or(QString());
    entry.password = row[Password].value_or(QString());
    if (row[Url]) {
        entry.urls = QStringList { *row[Url] };
    }
    entry.OTPAuth = nonEmpty(row[OTPAuth]);
    entry.note = nonEmpty(row[Note]);
    if (const auto favorited = nonEmpty(row[Favorited])) {
        entry.favorited = boolValue(*favorited);
    }
    if (const auto archived = nonEmpty(row[Archived])) {
        entry.archived = boolValue(*archived);
    }
    const auto timestamp = [&](Field field) -> std::optional<QDateTime> {
        const auto cell = nonEmpty(row[field]);
        return cell ? parseTimestamp(*cell, m_now) : std::nullopt;
    };
    entry.created = timestamp(Created);
    entry.updated = timestamp(Updated);
    entry.lastUsed = timestamp(LastUsed);
    return entry;
}

QString CSVImporter::describeColumns() const
{
    QStringList names;
    for (const Column& column : m_columns) {
        if (column.position >= 0) {
            names.append(column.header);
        }
    }
    return names.join(u", ");
}

bool CSVImporter::boolValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    while (i < text.size() && text[i] == u'0') {
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

std::optional<QDateTime> CSVImporter::parseTimestamp(const QString& text, const QDateTime& now)
{
    // Only an optional sign and ASCII digits: toLongLong alone would take spaces around the number.
    QStringView digits(text);
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        digits = digits.sliced(1);
    }
    if (digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    const qint64 limit = now.toSecsSinceEpoch() + SecondsLimitAfterNow;
    if (value > limit) {
        // Milliseconds, fraction kept.
        return dateFromMillisecondsSince1970(value);
    }
    // Seconds; beyond what a date holds in milliseconds there is no date.
    if (value > std::numeric_limits<qint64>::max() / 1000 || value < std::numeric_limits<qint64>::min() / 1000) {
        return std::nullopt;
    }
    return dateFromMillisecondsSince1970(value * 1000);
}

} // namespace quillmar
