#pragma once

#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar {

class Clock;
class KeyboardEmulator;

namespace platform {
class SettingsStore;
} // namespace platform

// "type-in-window": types a text, or presses one named key, into the window that has the keyboard
// focus, but only while that window belongs to a process running the requesting peer's program
// (checked before every press; "triggerFocus" first brings the peer's window forward). A text goes
// through the U.S. key table on the U.S. layout, and through the layout's own keys on any other.
// Answers {"data": {"status": 0}}, or -110 when key events may not be posted or the focus is
// elsewhere; a text with a character that no key can type fails with the generic error (-1).
class TypeInWindowHandler final : public LegacyWebSocketRequestHandler {
public:
    // The keys a session with another layout than the U.S. one can press.
    static constexpr QStringView OtherLayoutKeys[] = { u"enter", u"delete", u"delete-all" };

    TypeInWindowHandler(std::shared_ptr<KeyboardEmulator> emulator, QString browser,
        platform::ExecutableIdentity peerProgram, std::shared_ptr<platform::SettingsStore> standardSettings,
        Clock& clock);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    bool peerHasFocus() const;
    QCoro::Task<bool> focusPeer(bool triggerFocus);
    QCoro::Task<LegacyMessages> pressKey(QString key, bool triggerFocus);

    std::shared_ptr<KeyboardEmulator> m_emulator;
    QString m_browser;
    platform::ExecutableIdentity m_peerProgram;
    std::shared_ptr<platform::SettingsStore> m_settings;
    Clock& m_clock;
};

} // namespace quillmar
