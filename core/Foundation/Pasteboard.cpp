#include "core/Foundation/Pasteboard.h"

namespace quillmar {

Pasteboard::Pasteboard(platform::Clipboard& clipboard, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clipboard(&clipboard)
    , m_clock(clock)
{
}

void Pasteboard::copyStringToPasteboard(const QString& text, bool isPassword)
{
    if (!m_clipboard) {
        return;
    }
    m_clipboard->clear();
    m_clipboard->setText(text, isPassword);
    if (!isPassword) {
        return;
    }
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, timer, text] {
        // Only the password this timer was started for is taken away.
        if (m_clipboard && m_clipboard->text() == text) {
            m_clipboard->clear();
        }
        timer->deleteLater();
    });
    timer->start(PasswordLifetime);
}

} // namespace quillmar
