#pragma once

#include <memory>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/Keyboard/KeyboardLayout.h"

class QSocketNotifier;
class QThreadPool;
class QTimer;

namespace quillmar::platform {

class X11KeyLayout;
class X11KeyboardConnection;
class X11Typist;

// The keyboard of an X11 session: XTest presses, the XKB layout (`_XKB_RULES_NAMES` and the active
// group, watched for changes), the focus window's process (X-Resource client ids, else `_NET_WM_PID`),
// and the session's key events as XInput2 raw events on the root window, all on a connection of the
// thread that made it. Typing (`X11Typist`) runs on a thread and a connection of its own, one typing at
// a time, and its spare keys' bindings are cleared from there once due. Wayland has no general key
// injection: there, and without a display, nothing may be posted.
class X11Keyboard final : public KeyboardLayout,
                          public KeySynthesizer,
                          public InputAccess,
                          public DesktopAutomation,
                          public KeyEventSource {
public:
    // Connects to `displayName` (the environment's display when empty).
    explicit X11Keyboard(const QString& displayName = {});
    ~X11Keyboard() override;

    bool isConnected() const;

    bool isUS() const override;
    bool press(quint32 keysym, Modifier modifier) override;
    bool postGranted() const override;
    bool listenGranted() const override;
    bool requestListenAccess() override;
    std::optional<FocusOwner> focusOwner() override;
    bool activateWindowOf(const ExecutableIdentity& program, uint uid) override;
    QFuture<TypingResult> type(QList<Stroke> strokes, FocusRule rule) override;
    bool listen(Handler handler) override;

private:
    void readEvents();
    void drainQueuedLater() const;
    void absorbKeymapEvents();
    // Clears the spare keys' bindings on the typing thread once nothing has been pressed on them for a
    // while and the windows that took them have read them; comes back when the next one is due.
    void releaseSpareKeys();

    std::unique_ptr<X11KeyboardConnection> m_x;
    std::unique_ptr<X11KeyLayout> m_layout;
    // Used only by the jobs of `m_typing`, one at a time.
    std::unique_ptr<X11Typist> m_typist;
    std::unique_ptr<QThreadPool> m_typing;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_release = nullptr;
    Handler m_keyHandler;
    // The XInput2 extension's opcode once raw key events are selected.
    int m_xiOpcode = 0;
    quint32 m_heldModifiers = 0;
    // The layout or group changed in events read outside `readEvents`: `changed` is still owed.
    bool m_layoutChangePending = false;
};

} // namespace quillmar::platform
