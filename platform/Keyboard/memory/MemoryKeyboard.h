#pragma once

#include <functional>

#include <QFuture>
#include <QList>
#include <QStringList>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/Keyboard/KeyboardLayout.h"

namespace quillmar::platform {

// The session's keyboard for tests and where none is reachable: records what is posted and typed
// (each entry is also what `events` lists, in order; a typing records "type" for each character and
// "press" for each key), with a layout, an access answer, the characters no key can produce and a
// focus owner the test sets.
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
    // What each call of `type` made, as far as it got.
    QList<QList<Stroke>> typed;
    // Characters that `type` finds no way to type.
    QString untypable;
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
        record(QStringLiteral("press %1%2").arg(modifierName(modifier)).arg(keysym, 0, 16));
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
    // Typed at once on the calling thread: a test moves the focus from `onEvent` between two presses.
    QFuture<TypingResult> type(QList<Stroke> strokes, FocusRule rule) override
    {
        if (!available) {
            return QtFuture::makeReadyFuture(TypingResult::unavailable);
        }
        for (const Stroke& stroke : std::as_const(strokes)) {
            if (stroke.character != 0 && untypable.contains(QString::fromUcs4(&stroke.character, 1))) {
                return QtFuture::makeReadyFuture(TypingResult::failed);
            }
        }
        typed.append(QList<Stroke>());
        for (const Stroke& stroke : std::as_const(strokes)) {
            if (!focus || !rule(*focus)) {
                return QtFuture::makeReadyFuture(TypingResult::stopped);
            }
            typed.last().append(stroke);
            record(stroke.character != 0
                    ? QStringLiteral("type")
                    : QStringLiteral("press %1%2").arg(modifierName(stroke.modifier)).arg(stroke.keysym, 0, 16));
        }
        return QtFuture::makeReadyFuture(TypingResult::typed);
    }
    // The characters of each typing, as far as it got.
    QStringList typedTexts() const
    {
        QStringList texts;
        for (const QList<Stroke>& strokes : typed) {
            QString text;
            for (const Stroke& stroke : strokes) {
                text += stroke.character != 0 ? QString::fromUcs4(&stroke.character, 1) : QString();
            }
            texts.append(text);
        }
        return texts;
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

    static QString modifierName(Modifier modifier)
    {
        return modifier == Modifier::shift  ? QStringLiteral("shift+")
            : modifier == Modifier::control ? QStringLiteral("control+")
                                            : QString();
    }

    void record(const QString& event)
    {
        events.append(event);
        if (onEvent) {
            onEvent();
        }
    }
};

} // namespace quillmar::platform
