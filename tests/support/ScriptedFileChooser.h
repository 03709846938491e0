#pragma once

#include <exception>
#include <optional>
#include <variant>

#include <QList>
#include <QString>

#include "app/ImportExport/FileChooser.h"

namespace quillmar::test {

// Answers file choices as scripted, in order: a path, a cancel (none) or a failure; with nothing
// scripted it cancels. Records what each choice asked for.
class ScriptedFileChooser : public FileChooser {
public:
    struct Asked {
        bool save = false;
        // The title of an open, the proposed name of a save.
        QString text;
        DocumentType type = DocumentType::commaSeparatedText;
    };
    using Answer = std::variant<std::optional<QString>, std::exception_ptr>;

    QCoro::Task<std::optional<QString>> openFile(QString title, DocumentType type) override;
    QCoro::Task<std::optional<QString>> saveFile(QString defaultName, DocumentType type) override;

    void answer(std::optional<QString> path) { answers.append(Answer(std::move(path))); }
    void fail(std::exception_ptr failure) { answers.append(Answer(std::move(failure))); }

    QList<Answer> answers;
    QList<Asked> asked;

private:
    std::optional<QString> next();
};

} // namespace quillmar::test
