#include "safari-extension/Models/ExtensionResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillmar::safari {

ExtensionResources::ExtensionResources(QString folder)
    : m_folder(std::move(folder))
{
}

std::optional<QByteArray> ExtensionResources::read(const QString& fileName) const
{
    QFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool ExtensionResources::exists(const QString& fileName) const
{
    return QFileInfo::exists(QDir(m_folder).filePath(fileName));
}

} // namespace quillmar::safari
