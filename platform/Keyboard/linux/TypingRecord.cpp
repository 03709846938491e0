#include "platform/Keyboard/linux/TypingRecord.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

Q_DECLARE_LOGGING_CATEGORY(lcKeyboard)

namespace quillmar::platform {

TypingRecord::TypingRecord(QString path)
    : m_path(std::move(path))
{
}

void TypingRecord::save() const
{
    if (m_path.isEmpty()) {
        return;
    }
    if (m_contents.keys.isEmpty() && m_contents.locks == 0) {
        QFile::remove(m_path);
        return;
    }
    QByteArray keys;
    for (const int code : m_contents.keys) {
        keys += "key " + QByteArray::number(code) + '\n';
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcKeyboard, "Keyboard: cannot record the keyboard's changes in %s", qPrintable(m_path));
        return;
    }
    file.write(
        "layout " + m_contents.layout.toHex() + '\n' + "locks " + QByteArray::number(m_contents.locks) + '\n' + keys);
    file.commit();
}

std::optional<TypingRecord::Contents> TypingRecord::takeLeftovers() const
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    Contents left;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == "layout") {
            left.layout = QByteArray::fromHex(fields.value(1));
        } else if (fields.value(0) == "locks") {
            left.locks = fields.value(1).toUInt();
        } else if (fields.value(0) == "key") {
            left.keys.append(int(fields.value(1).toUInt()));
        }
    }
    QFile::remove(m_path);
    return left;
}

} // namespace quillmar::platform
