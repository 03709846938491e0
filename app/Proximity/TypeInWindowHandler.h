#pragma once

#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar {

class Clock;

namespace platform {
class SettingsStore;
} // namespace platform

// "type-in-window": types a text, or presses one named key, into the window that has the keyboard
// focus, but only while that window belongs to a process running the requesting peer's program
// (checked together with every press; "triggerFocus" first brings the peer's window forward). A text
// goes through the U.S. key table on the U.S. layout, and through the layout's own keys on any other;
// the typing runs off the main thread, after any typing asked before it. Answers
// {"data": {"status": 0}}, or -110 when key events may not be posted or the focus is elsewhere (also
// when it moved midway); a text that cannot be typed exactly fails with the generic error (-1) before
// anything is typed; an unknown key name fails with -64 on every layout.
class TypeInWindowHandler final : public LegacyWebSocketRequestHandler {
public:
    // The keys a session with another layout than the U.S. one can press.
    static constexpr QStringView OtherLayoutKeys[] = { u"enter", u"delete", u"delete-all" };

    TypeInWindowHandler(std::shared_ptr<KeyboardEmulator> emulator, QString browser,
        platform::ExecutableIdentity peerProgram, std::shared_ptr<platform::SettingsStore> standardSettings,
        Clock& clock);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    // Whether a focus owner is the peer's program run by this user: asked before every press.
    KeyboardEmulator::FocusRule peerRule() const;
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
