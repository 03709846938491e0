#include "core/Crypto/PasswordWordList.h"

#include <QFile>

#include "base/QMLogger.h"

namespace quillmar {

QStringList PasswordWordList::parse(const QString& text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.first().startsWith(u'#')) {
        lines.removeFirst();
    }
    QStringList words;
    words.reserve(lines.size());
    for (const QString& line : lines) {
        const QString word = line.trimmed();
        if (!word.isEmpty()) {
            words.append(word);
        }
    }
    return words;
}

const QStringList& PasswordWordList::shared()
{
    static const QStringList words = [] {
        QFile file(QString::fromLatin1(resourcePath));
        if (!file.open(QIODevice::ReadOnly)) {
            QMLogger::generic().fault(
                u"The word list of memorable passwords is missing: %{public}s", { file.errorString() });
            return QStringList();
        }
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return words;
}

} // namespace quillmar
