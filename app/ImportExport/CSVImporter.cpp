#include "app/ImportExport/CSVImporter.h"

#include <algorithm>
#include <array>
#include <limits>

#include "app/ImportExport/CsvReader.h"
#include "app/ImportExport/PasswordImporterError.h"
#include "base/QMLogger.h"
#include "core/Foundation/DateExtensions.h"

namespace quillmar {

namespace {

// Counts up to this many seconds after now are seconds; larger ones are milliseconds.
constexpr qint64 SecondsLimitAfterNow = 31'536'000'000LL;

bool isName(const QString& header, const std::array<QStringView, 4>& names)
{
    const QString lowered = header.toLower();
    for (const QStringView name : names) {
        if (!name.isEmpty() && lowered == name.toString().toLower()) {
            return true;
        }
    }
    return false;
}

// The cell of a column, or none when the file or the row lacks it.
const QString* cellOf(const QStringList& row, qsizetype column)
{
    return column >= 0 && column < row.size() ? &row[column] : nullptr;
}

std::optional<QString> nonEmpty(const QString* cell)
{
    return cell && !cell->isEmpty() ? std::optional<QString>(*cell) : std::nullopt;
}

} // namespace

CSVImporter::CSVImporter(const QByteArray& data, const QDateTime& now)
    : m_now(now)
{
    m_rows = CsvReader::read(data);
    if (m_rows.isEmpty()) {
        throw PasswordImporterError::invalidFileFormat();
    }
    m_header = m_rows.takeFirst();

    struct Table {
        qsizetype Columns::*column;
        std::array<QStringView, 4> names;
    };
    // Required columns first; the file must name all three.
    static const std::array<Table, 3> required { {
        { &Columns::username, { u"username", u"login", u"login name", {} } },
        { &Columns::password, { u"password", u"pwd", {}, {} } },
        { &Columns::url, { u"url", u"website", {}, {} } },
    } };
    static const std::array<Table, 8> optional { {
        { &Columns::title, { u"name", u"title", u"account", {} } },
        { &Columns::note, { u"note", u"notes", u"extra", u"comments" } },
        { &Columns::OTPAuth, { u"OTPAuth", {}, {}, {} } },
        { &Columns::favorited, { u"fav", u"favorite", u"favorited", {} } },
        { &Columns::archived, { u"archived", {}, {}, {} } },
        { &Columns::created, { u"timeCreated", {}, {}, {} } },
        { &Columns::updated, { u"timePasswordChanged", {}, {}, {} } },
        { &Columns::lastUsed, { u"timeLastUsed", {}, {}, {} } },
    } };
    const auto record = [this](const auto& tables) {
        for (qsizetype position = 0; position < m_header.size(); ++position) {
            for (const Table& table : tables) {
                if (isName(m_header[position], table.names)) {
                    m_columns.*table.column = position;
                }
            }
        }
    };
    record(required);
    if (m_columns.username < 0 || m_columns.password < 0 || m_columns.url < 0) {
        throw PasswordImporterError::notEnoughField();
    }
    record(optional);
    QMLogger::importer().info(u"Found columns: %{public}s", { describeColumns() });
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
    QList<ImportedPassword> entries;
    entries.reserve(m_rows.size());
    for (const QStringList& row : m_rows) {
        // A row of empty cells (",,,") is a spreadsheet's padding, not an entry.
        const bool blank = std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.isEmpty(); });
        if (!blank) {
            entries.append(importRow(row));
        }
    }
    return entries;
}

ImportedPassword CSVImporter::importRow(const QStringList& row) const
{
    ImportedPassword entry;
    entry.title = nonEmpty(cellOf(row, m_columns.title));
    if (const QString* username = cellOf(row, m_columns.username)) {
        entry.username = *username;
    }
    if (const QString* password = cellOf(row, m_columns.password)) {
        entry.password = *password;
    }
    if (const QString* url = cellOf(row, m_columns.url)) {
        entry.urls = QStringList { *url };
    }
    entry.OTPAuth = nonEmpty(cellOf(row, m_columns.OTPAuth));
    entry.note = nonEmpty(cellOf(row, m_columns.note));
    if (const auto favorited = nonEmpty(cellOf(row, m_columns.favorited))) {
        entry.favorited = boolValue(*favorited);
    }
    if (const auto archived = nonEmpty(cellOf(row, m_columns.archived))) {
        entry.archived = boolValue(*archived);
    }
    const auto timestamp = [&](qsizetype column) -> std::optional<QDateTime> {
        const auto cell = nonEmpty(cellOf(row, column));
        return cell ? parseTimestamp(*cell, m_now) : std::nullopt;
    };
    entry.created = timestamp(m_columns.created);
    entry.updated = timestamp(m_columns.updated);
    entry.lastUsed = timestamp(m_columns.lastUsed);
    return entry;
}

QString CSVImporter::describeColumns() const
{
    QStringList names;
    for (const qsizetype column :
        { m_columns.username, m_columns.password, m_columns.url, m_columns.title, m_columns.note, m_columns.OTPAuth,
            m_columns.favorited, m_columns.archived, m_columns.created, m_columns.updated, m_columns.lastUsed }) {
        if (column >= 0) {
            names.append(m_header[column]);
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
