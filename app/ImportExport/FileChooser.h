#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

// The kinds of documents that are imported and exported, for the choosers' filters.
enum class DocumentType { commaSeparatedText, json };

// Asks the user for a file to read or a place to write one. The program shows the desktop's file
// dialogs; tests script the answers.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // One existing file of `type`, or none when the user cancelled. A failure throws.
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, DocumentType type) = 0;
    // Where to save a document of `type`, proposing `defaultName`; none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString defaultName, DocumentType type) = 0;
};

} // namespace quillmar
