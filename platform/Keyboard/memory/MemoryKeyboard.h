#pragma once

#include <functional>

#include <QList>
#include <QStringList>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/Keyboard/KeyboardLayout.h"

namespace quillmar::platform {

// The session's keyboard for tests and where none is reachable: records what is posted and typed
// (each entry is also what `events` lists, in order; a text is typed one "type" event per character),
// with a layout, an access answer, the characters no key can produce and a focus owner the test sets.
// `onEvent` runs after each recorded event, so a test can move the focus mid-text. Key events the
// test sends with `hear` reach the listener, once one listens.
class MemoryKeyboard final : public KeyboardLayout,
                             public KeySynthesizer,
                             public InputAccess,
                             public DesktopAutomation,
                             public KeyEventSource {
public:
    struct Press {
        quint32 keysym;
        Modifier modifier;
        friend bool operator==(const Press&, const Press&) = default;
    };

    bool us = true;
    bool granted = true;
    bool available = true;
    std::optional<FocusOwner> focus;
    // What `activateWindowOf` makes the focus, when it is asked for this program.
    std::optional<FocusOwner> activatable;
    QList<Press> presses;
    // What each call of `typeText` typed, as far as it got.
    QStringList typedTexts;
    // Characters that `typeText` finds no way to type.
    QString untypable;
    QList<NamedKey> namedKeys;
    QStringList events;
    std::function<void()> onEvent;
    int layoutQueries = 0;
    int listenCalls = 0;
    int listenRequests = 0;

    bool isUS() const override
    {
        ++const_cast<MemoryKeyboard*>(this)->layoutQueries;
        return us;
    }
    void setUS(bool value)
    {
        us = value;
        Q_EMIT changed();
    }

    bool press(quint32 keysym, Modifier modifier) override
    {
        if (!available) {
            return false;
        }
        presses.append({ keysym, modifier });
        record(QStringLiteral("press %1%2")
                   .arg(modifier == Modifier::shift        ? QStringLiteral("shift+")
                           : modifier == Modifier::control ? QStringLiteral("control+")
                                                           : QString())
                   .arg(keysym, 0, 16));
        return true;
    }

    bool postGranted() const override { return granted; }
    bool listenGranted() const override { return granted; }
    bool requestListenAccess() override
    {
        ++listenRequests;
        return granted;
    }

    std::optional<FocusOwner> focusOwner() override { return focus; }
    bool activateWindowOf(const ExecutableIdentity& program, uint) override
    {
        if (!activatable || !activatable->program.sameFile(program)) {
            return false;
        }
        focus = activatable;
        record(QStringLiteral("activate"));
        return true;
    }
    TypingResult typeText(const QString& text, const std::function<bool()>& proceed) override
    {
        if (!available) {
            return TypingResult::failed;
        }
        for (const QChar character : text) {
            if (untypable.contains(character)) {
                return TypingResult::failed;
            }
        }
        typedTexts.append(QString());
        for (const QChar character : text) {
            if (!proceed()) {
                return TypingResult::stopped;
            }
            typedTexts.last().append(character);
            record(QStringLiteral("type"));
        }
        return TypingResult::typed;
    }
    bool pressKey(NamedKey key) override
    {
        if (!available) {
            return false;
        }
        namedKeys.append(key);
        record(key == NamedKey::enter ? QStringLiteral("enter") : QStringLiteral("backspace"));
        return true;
    }

    bool listen(Handler handler) override
    {
        ++listenCalls;
        if (!granted) {
            return false;
        }
        m_listener = std::move(handler);
        return true;
    }
    void hear(const KeyEvent& event)
    {
        if (m_listener) {
            m_listener(event);
        }
    }

private:
    Handler m_listener;

    void record(const QString& event)
    {
        events.append(event);
        if (onEvent) {
            onEvent();
        }
    }
};

} // namespace quillmar::platform
