#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QString>

#include "platform/Keyboard/KeySynthesizer.h"

namespace quillmar {

namespace platform {
class DesktopAutomation;
class InputAccess;
class KeyboardLayout;
} // namespace platform

// Types text and presses named keys into the session's focused window as a U.S. keyboard would, types
// text through any other layout as it stands, and tells whether the session's layout is the U.S. one
// (cached until the layout changes) and whether key events may be posted at all. One for the
// application.
class KeyboardEmulator : public QObject {
    Q_OBJECT

public:
    // The key of a name on a U.S. keyboard: its keysym, and whether Shift makes the character.
    struct KeyCode {
        quint32 keysym = 0;
        bool isShiftDown = false;
    };

    enum class Outcome { typed, focusLost, failed };

    KeyboardEmulator(std::shared_ptr<platform::KeySynthesizer> synthesizer,
        std::shared_ptr<platform::KeyboardLayout> layout, std::shared_ptr<platform::InputAccess> access,
        std::shared_ptr<platform::DesktopAutomation> desktop, QObject* parent = nullptr);
    ~KeyboardEmulator() override;

    // The 71 names: the characters of a U.S. keyboard, " ", "enter", "delete" and "delete-all".
    static const QHash<QString, KeyCode>& keyCodes();

    bool checkAccessibilityPermission() const;
    bool isUSKeyboard();

    // Types `text` on the U.S. layout, asking `stillFocused` before each press. A text whose every
    // character has a key in the table goes key by key; any other goes whole through
    // `typeThroughLayout`.
    Outcome type(const QString& text, const std::function<bool()>& stillFocused);
    // Types `text` on whatever layout the session has, each character by the key and level that make
    // it there (a key bound for the purpose when none does), asking `stillFocused` before each press.
    // Failed, with nothing typed, when a character can be produced by no key at all.
    Outcome typeThroughLayout(const QString& text, const std::function<bool()>& stillFocused);
    // Presses a table entry (Shift added when `shift`); "delete-all" empties the field: End,
    // Shift+Home, BackSpace.
    Outcome press(const QString& name, KeyCode code, bool shift, const std::function<bool()>& stillFocused);

    platform::KeySynthesizer& synthesizer() { return *m_synthesizer; }
    platform::DesktopAutomation& desktop() { return *m_desktop; }

private:
    std::shared_ptr<platform::KeySynthesizer> m_synthesizer;
    std::shared_ptr<platform::KeyboardLayout> m_layout;
    std::shared_ptr<platform::InputAccess> m_access;
    std::shared_ptr<platform::DesktopAutomation> m_desktop;
    std::optional<bool> m_isUSKeyboard;
};

} // namespace quillmar
