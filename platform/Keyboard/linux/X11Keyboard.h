#pragma once

#include <memory>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/Keyboard/KeyboardLayout.h"

class QSocketNotifier;
class QTimer;

namespace quillmar::platform {

// The keyboard of an X11 session over a connection of its own: XTest presses, the XKB layout
// (`_XKB_RULES_NAMES` and the active group, watched for changes), the focus window's process (X-Resource
// client ids, else `_NET_WM_PID`) and typing by keysym through the active group, with the Shift and
// level-three keys each character's level needs; a character no key of the layout makes goes through
// a keycode the layout leaves empty, bound to it for as long as the other clients may still be
// reading that press. The session's key events are heard as XInput2 raw events on the root window.
// Wayland has no general key injection: there, and without a display, nothing may be posted.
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
    TypingResult typeText(const QString& text, const std::function<bool()>& proceed) override;
    bool pressKey(NamedKey key) override;
    bool listen(Handler handler) override;

private:
    struct Connection;
    void readEvents();
    void drainQueuedLater() const;
    // Whether keys may be posted and the layout's keys are known as they stand now.
    bool readyToType();
    void absorbKeymapEvents();
    // Ends a press on a spare key: its binding is cleared once the other clients have had time.
    void releaseSpareKeysLater();
    void releaseSpareKeys();

    std::unique_ptr<Connection> m_x;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_release = nullptr;
    Handler m_keyHandler;
    quint32 m_heldModifiers = 0;
    // The layout or group changed in events read outside `readEvents`: `changed` is still owed.
    bool m_layoutChangePending = false;
};

} // namespace quillmar::platform
