#pragma once

#include <QLocale>

#include "base/Error.h"

namespace quillmar {

enum class PasswordImporterErrorCode {
    invalidFileFormat,
    notEnoughField,
    invalidCsv,
    tooLarge,
    tooManyEntries,
    cellTooLong,
    notAFile,
    notAnExport
};

// Why a password file could not be read; the text is what the import screen shows.
class PasswordImporterError : public CodedError<PasswordImporterErrorCode> {
public:
    static PasswordImporterError invalidFileFormat() { return { Code::invalidFileFormat, u"Invalid File Format"_qs }; }
    static PasswordImporterError notEnoughField() { return { Code::notEnoughField, u"Not Enough Field"_qs }; }
    // The text is not CSV at all: a stray or unterminated quote, found on `line` (1-based).
    static PasswordImporterError invalidCsv(qsizetype line)
    {
        return { Code::invalidCsv, QStringLiteral("The file is not valid CSV (line %1)").arg(line) };
    }

    // The file holds more than `maxBytes` bytes (a whole number of MiB).
    static PasswordImporterError tooLarge(qint64 maxBytes)
    {
        return { Code::tooLarge,
            QStringLiteral("The file is larger than %1 MiB, more than a password file holds. Nothing was imported.")
                .arg(maxBytes / (1024 * 1024)) };
    }
    // The file holds more than `maxEntries` entries (rows of a CSV file).
    static PasswordImporterError tooManyEntries(qsizetype maxEntries)
    {
        return { Code::tooManyEntries,
            QStringLiteral("The file has more than %1 entries, more than a password file holds. Nothing was imported.")
                .arg(QLocale(QLocale::English).toString(maxEntries)) };
    }
    // A cell ending on `line` (1-based) holds more than `maxBytes` bytes (a whole number of KiB).
    static PasswordImporterError cellTooLong(qsizetype line, qsizetype maxBytes)
    {
        return { Code::cellTooLong,
            QStringLiteral("A cell on line %1 is longer than %2 KiB, more than a password file holds. Nothing was "
                           "imported.")
                .arg(line)
                .arg(maxBytes / 1024) };
    }

    // The chosen path is a folder, a pipe, a socket or a device: reading one may never end, and none of
    // them holds a password file.
    static PasswordImporterError notAFile()
    {
        return { Code::notAFile,
            u"The chosen item is not a file (it is a folder, a pipe or a device). Choose a password file. Nothing "
            u"was imported."_qs };
    }

    // A JSON file that is not what `maker` exports as `fileType` (the type's name as the import
    // screen offers it, "Quillmar (JSON)").
    static PasswordImporterError notAnExport(const QString& fileType, const QString& maker)
    {
        return { Code::notAnExport,
            QStringLiteral("This is not a %1 file: choose a password list that %2 exported as JSON, or the file type "
                           "that matches your file. Nothing was imported.")
                .arg(fileType, maker) };
    }

private:
    using CodedError::CodedError;
};

} // namespace quillmar
