#include "safari-extension/Models/MessageHandler/VersionCheck.h"

#include <QList>

namespace quillmar::safari {

static QList<qint64> versionComponents(const QString& version)
{
    QList<qint64> components;
    for (const QString& piece : version.split(u'.')) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok, 10);
        components.append(ok && !piece.contains(u' ') ? number : 0);
    }
    return components;
}

bool versionAtLeast(const QString& minimum, const QString& version)
{
    QList<qint64> wanted = versionComponents(minimum);
    QList<qint64> given = versionComponents(version);
    while (wanted.size() < given.size()) {
        wanted.append(0);
    }
    while (given.size() < wanted.size()) {
        given.append(0);
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i] != given[i]) {
            return given[i] > wanted[i];
        }
    }
    return true;
}

} // namespace quillmar::safari
