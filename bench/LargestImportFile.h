#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "app/ImportExport/PasswordImporter.h"

namespace quillmar {

// The largest files the import accepts, each at the limits: `MaxFileBytes` bytes (`MaxJsonFileBytes`
// for JSON), and `MaxEntries` rows or entries or the longest cells. A smaller `rows` gives a file of
// the same shape, as much smaller (for a profile of a shorter run).
enum class LargestFile { longCells, manyCells, largestCells, ownJson };

inline void writeLargest(const QString& path, LargestFile shape, qsizetype rows = PasswordImporter::MaxEntries)
{
    const qint64 limit
        = (shape == LargestFile::ownJson ? PasswordImporter::MaxJsonFileBytes : PasswordImporter::MaxFileBytes) * rows
        / PasswordImporter::MaxEntries;
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    if (shape == LargestFile::largestCells) {
        // Rows whose notes are as long as a cell may be, as many as the limit holds.
        out.write("url,username,password,note\n");
        const QByteArray note(PasswordImporter::MaxCellBytes, 'n');
        for (int i = 0; out.size() + note.size() + 40 <= limit; ++i) {
            out.write("https://a" + QByteArray::number(i) + ".example,ann,pw,\"" + note + "\"\n");
        }
        return;
    }
    const bool json = shape == LargestFile::ownJson;
    const QByteArray header = shape == LargestFile::longCells ? "name,url,username,password,note,OTPAuth\n"
        : shape == LargestFile::manyCells                     ? "url,username,password\n"
                                                              : "[";
    out.write(header);
    // Every row the same length, the file ending exactly at the limit.
    const qint64 rowBytes = (limit - header.size() - 1) / rows;
    for (qsizetype i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray row;
        if (shape == LargestFile::longCells) {
            row = "Site " + n + ",https://site" + n + ".example.com/sign-in,user" + n + ",Secret-" + n
                + ",otpauth://totp/x?secret=JBSWY3DPEHPK3PXP,";
            row.insert(row.size() - 45, QByteArray(rowBytes - row.size() - 1, 'n'));
        } else if (shape == LargestFile::manyCells) {
            row = "https://site" + n + ".example.com,u" + n + ",p";
            while (row.size() + 2 < rowBytes) {
                row += ",x";
            }
            row += QByteArray(rowBytes - 1 - row.size(), 'x');
        } else {
            row = "{\"username\": \"u" + n + "\", \"password\": \"p\", \"urls\": [\"https://site" + n
                + ".example.com\"], \"Url\": \"";
            row += QByteArray(rowBytes - 3 - row.size(), 'n') + "\"}";
            row += i + 1 < rows ? "," : "";
        }
        out.write(row + (json ? "" : "\n"));
    }
    if (json) {
        out.write("]");
    }
}

} // namespace quillmar
