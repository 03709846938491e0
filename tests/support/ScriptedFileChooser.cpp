#include "tests/support/ScriptedFileChooser.h"

namespace quillmar::test {

QCoro::Task<std::optional<QString>> ScriptedFileChooser::openFile(QString title, DocumentType type)
{
    asked.append({ false, title, type });
    co_return next();
}

QCoro::Task<std::optional<QString>> ScriptedFileChooser::saveFile(QString defaultName, DocumentType type)
{
    asked.append({ true, defaultName, type });
    co_return next();
}

std::optional<QString> ScriptedFileChooser::next()
{
    if (answers.isEmpty()) {
        return std::nullopt;
    }
    const Answer answer = answers.takeFirst();
    if (const auto* failure = std::get_if<std::exception_ptr>(&answer)) {
        std::rethrow_exception(*failure);
    }
    return std::get<std::optional<QString>>(answer);
}

} // namespace quillmar::test
