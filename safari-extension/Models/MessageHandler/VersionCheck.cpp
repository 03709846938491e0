#include "safari-extension/Models/MessageHandler/VersionCheck.h"

#include <algorithm>

#include <QList>

namespace quillmar::safari {

// Exactly an optional sign and ASCII digits: the number parser alone would also take surrounding
// white space (a tab, a line feed) and other scripts' digits.
static bool isPlainInteger(QStringView piece)
{
    if (piece.startsWith(u'+') || piece.startsWith(u'-')) {
        piece = piece.sliced(1);
    }
    return !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Each component that is not such a number, or does not fit 64 bits, counts as 0.
static QList<qint64> versionComponents(const QString& version)
{
    QList<qint64> components;
    for (const QString& piece : version.split(u'.')) {
        bool ok = false;
        const qint64 number = isPlainInteger(piece) ? piece.toLongLong(&ok, 10) : 0;
        components.append(ok ? number : 0);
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
