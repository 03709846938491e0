#pragma once

#include <memory>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/Keyboard/KeyboardLayout.h"

class QSocketNotifier;

namespace quillmar::platform {

// The keyboard of an X11 session over a connection of its own: XTest presses, the XKB layout
// (`_XKB_RULES_NAMES` and the active group, watched for changes), the focus window's process (X-Resource
// client ids, else `_NET_WM_PID`) and Unicode typing by keysym, binding a spare keycode for one press
// when the layout has no key for a character; the session's key events heard as XInput2 raw events on
// the root window. Wayland has no general key injection: there, and
// without a display, nothing may be posted.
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
    bool typeText(const QString& text) override;
    bool pressKey(NamedKey key) override;
    bool listen(Handler handler) override;

private:
    struct Connection;
    void readEvents();
    void drainQueuedLater() const;

    std::unique_ptr<Connection> m_x;
    QSocketNotifier* m_notifier = nullptr;
    Handler m_keyHandler;
    quint32 m_heldModifiers = 0;
};

} // namespace quillmar::platform
