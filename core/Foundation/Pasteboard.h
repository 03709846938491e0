#pragma once

#include <chrono>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/Foundation/Clock.h"
#include "platform/Clipboard/Clipboard.h"

namespace quillmar {

// Copies text to the clipboard for the user. A copied password is marked secret and taken off the
// clipboard again after 30 seconds, unless something else has been copied meanwhile.
class Pasteboard : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds PasswordLifetime { 30 };

    explicit Pasteboard(platform::Clipboard& clipboard, Clock& clock = Clock::system(), QObject* parent = nullptr);

    // Call on the thread the pasteboard lives in; each password copy runs its own clearing timer.
    void copyStringToPasteboard(const QString& text, bool isPassword = false);

private:
    QPointer<platform::Clipboard> m_clipboard;
    Clock& m_clock;
};

} // namespace quillmar
