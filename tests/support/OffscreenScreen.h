#pragma once

#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace quillmar::test {

// Points Qt's offscreen platform at one screen of `size`, through a configuration file in `folder`
// (which must outlive the application). Call before the application object is made; false when the
// file cannot be written.
inline bool useOffscreenScreen(const QTemporaryDir& folder, QSize size)
{
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QStringLiteral(R"({"screens": [{"name": "panel", "x": 0, "y": 0, "width": %1, "height": %2,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    return true;
}

} // namespace quillmar::test
