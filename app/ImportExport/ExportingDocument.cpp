#include "app/ImportExport/ExportingDocument.h"

#include <QSaveFile>

#include "app/ImportExport/ExportFileError.h"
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ExportFileError(file.errorString());
    }
    // The passwords are in clear: nobody else may read them, not even while the file is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QMLogger::importer().error(
            u"Exported file %{private}s has no owner-only permissions: %{public}s", { path, file.errorString() });
    }
    const QByteArray content = bytes();
    if (file.write(content) != content.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ExportFileError(reason);
    }
    QMLogger::importer().info(u"Exported %ld bytes", { content.size() });
}

} // namespace quillmar
