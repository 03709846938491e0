#include "platform/Clipboard/linux/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Clipboard/ClipboardWire.h"

namespace quillmar::platform {

void SystemClipboard::setText(const QString& text, bool isSecret)
{
    auto* data = new QMimeData;
    data->setText(text);
    if (isSecret) {
        data->setData(
            QString::fromLatin1(ClipboardWire::PasswordManagerHintFormat), ClipboardWire::PasswordManagerHintSecret);
    }
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

std::optional<QString> SystemClipboard::text() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

void SystemClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace quillmar::platform
