#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillmar {

class CredWeb;
class VaultObject;

// One row of the CSV export: one web login of an item. The column names are the member names, in
// this order; changing a member changes the file format.
struct ExportedCSVPassword {
    QString title;
    QString url;
    QString username;
    QString password;
    std::optional<QString> OTPAuth;
    std::optional<QString> note;
    std::optional<bool> favorited;
    std::optional<bool> archived;
    std::optional<QDateTime> created;
    std::optional<QDateTime> updated;
    std::optional<QDateTime> lastUsed;

    // The row of `item` for its web usage `web`. The address is the usage's address to open, else
    // its address: imported and browser-saved items keep a label in the address.
    static ExportedCSVPassword of(const VaultObject& item, const CredWeb& web);

    static QStringList csvHeader();
    // The cells in the order of `csvHeader()`: texts unchanged, Booleans "true" or "false", dates as
    // whole milliseconds since 1970, anything absent empty.
    QStringList csvFields() const;

    // The text of a file: the header line, then one line per row, joined by line feeds with none
    // after the last. A cell with a comma, a double quote, a carriage return or a line feed is
    // quoted, its quotes doubled; every other cell, formula-like ones included, is written as it is.
    static QString serialize(const QStringList& header, const QList<QStringList>& rows);
    static QString csvSafe(const QString& cell);
};

} // namespace quillmar
