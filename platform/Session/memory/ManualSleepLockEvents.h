#pragma once

#include "platform/Session/SleepLockEvents.h"

namespace quillmar::platform {

// Events only when told: for tests, and where the session offers no source at all.
class ManualSleepLockEvents : public SleepLockEvents {
    Q_OBJECT

public:
    explicit ManualSleepLockEvents(bool available = true, QObject* parent = nullptr)
        : SleepLockEvents(parent)
        , m_available(available)
    {
    }

    bool isAvailable() const override { return m_available; }

    // Scripting: reports `event` as the session would.
    void simulate(SessionEvent event) { Q_EMIT eventOccurred(event); }

private:
    bool m_available;
};

} // namespace quillmar::platform
