#pragma once

#include <QObject>

namespace quillmar::platform {

// The power and lock-screen events of the desktop session.
enum class SessionEvent {
    willSleep, // the system is about to suspend
    didWake, // the system resumed
    screensDidSleep, // the displays were powered down
    screensDidWake, // the displays were powered up again
    lockScreenShown, // the session's lock screen appeared
    lockScreenHidden, // the session's lock screen went away
};

// A source of session events. Sources deliver on the thread they live on.
class SleepLockEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether anything can report events; a source without one simply never emits.
    virtual bool isAvailable() const = 0;

Q_SIGNALS:
    void eventOccurred(quillmar::platform::SessionEvent event);
};

} // namespace quillmar::platform
