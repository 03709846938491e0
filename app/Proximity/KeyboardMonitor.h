#pragma once

#include <functional>
#include <memory>

#include <QList>

#include "platform/Keyboard/KeyEventSource.h"

namespace quillmar {

class QMLogger;

// Hears the session's key events of the chosen types and hands each to a callback, without taking
// them from the focused window; device unlock watches for the chosen modifier key with it. Once
// listening it stays so: there is no stop.
class KeyboardMonitor {
public:
    using Callback = std::function<void(platform::KeyEvent::Type, const platform::KeyEvent&)>;

    KeyboardMonitor(std::shared_ptr<platform::KeyEventSource> source, const QMLogger& logger, Callback callback);

    // Starts listening for `eventTypes` (types numbered 64 and above are left out). The types are
    // fixed by the first start that succeeds; a later start only listens again. False when the
    // session lets nothing be heard; the next start tries again.
    bool start(const QList<platform::KeyEvent::Type>& eventTypes);

    bool isKeyboardMonitoring() const { return m_isKeyboardMonitoring; }

private:
    // What the source's listener reaches: held weakly there, so a monitor that is gone hears nothing.
    struct Listener {
        Callback callback;
        // The types heard, one bit per type.
        quint64 eventMask = 0;
    };

    std::shared_ptr<platform::KeyEventSource> m_source;
    const QMLogger& m_logger;
    std::shared_ptr<Listener> m_listener;
    bool m_listening = false;
    bool m_isKeyboardMonitoring = false;
};

} // namespace quillmar
