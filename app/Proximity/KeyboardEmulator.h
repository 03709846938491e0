#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QString>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/KeySynthesizer.h"

namespace quillmar {

namespace platform {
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

    // Whether the focus's owner may receive the next press; asked on the typing's own thread.
    using FocusRule = platform::DesktopAutomation::FocusRule;

    // Each typing runs off the calling thread, after the ones asked before it; every press is made
    // only while `mayType` accepts the focus's owner, and the check and the press are one step.
    //
    // Types `text` on the U.S. layout: a text whose every character has a key in the table goes key by
    // key; any other goes whole through `typeThroughLayout`.
    QCoro::Task<Outcome> type(QString text, FocusRule mayType);
    // Types `text` on whatever layout the session has, each character by the key and level that make
    // it there (a key bound for the purpose when none does). Failed, with nothing typed, when a
    // character can be produced by no key at all.
    QCoro::Task<Outcome> typeThroughLayout(QString text, FocusRule mayType);
    // Presses a table entry (Shift added when `shift`); "delete-all" empties the field: End,
    // Shift+Home, BackSpace, which every toolkit's line edit reads alike (Ctrl+A moves to the line's
    // start in some).
    QCoro::Task<Outcome> press(QString name, KeyCode code, bool shift, FocusRule mayType);

    platform::DesktopAutomation& desktop() { return *m_desktop; }

private:
    QCoro::Task<Outcome> run(QList<platform::DesktopAutomation::Stroke> strokes, FocusRule mayType);

    std::shared_ptr<platform::KeySynthesizer> m_synthesizer;
    std::shared_ptr<platform::KeyboardLayout> m_layout;
    std::shared_ptr<platform::InputAccess> m_access;
    std::shared_ptr<platform::DesktopAutomation> m_desktop;
    std::optional<bool> m_isUSKeyboard;
};

} // namespace quillmar
