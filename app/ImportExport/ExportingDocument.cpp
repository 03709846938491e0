#include "app/ImportExport/ExportingDocument.h"

#include "app/ImportExport/ExportFileError.h"
#include "base/FileReplacement.h"
#include "base/QMLogger.h"

namespace quillmar {

QByteArray ExportingDocument::bytes() const
{
    if (const auto* csv = std::get_if<Csv>(&m_kind)) {
        return csv->text.toUtf8();
    }
    return std::get<Json>(m_kind).bytes;
}

void ExportingDocument::write(const QString& path) const
{
    // The passwords are in clear: nobody else may read them, not even while the file is written.
    const QByteArray content = bytes();
    if (const std::optional<QString> failure = FileReplacement::write(path, content, FileReaders::owner)) {
        throw ExportFileError(*failure);
    }
    QMLogger::importer().info(u"Exported %ld bytes", { content.size() });
}

} // namespace quillmar
