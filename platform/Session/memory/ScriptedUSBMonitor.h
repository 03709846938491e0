#pragma once

#include "platform/Session/USBMonitor.h"

namespace quillmar::platform {

// USB changes delivered in the batches the test scripts.
class ScriptedUSBMonitor : public USBMonitor {
    Q_OBJECT

public:
    using USBMonitor::USBMonitor;

    bool start() override
    {
        m_started = true;
        return true;
    }
    bool isStarted() const { return m_started; }

    // Scripting: one batch as the system would hand it over (true: arrival, false: removal).
    void simulateBatch(const QList<bool>& changes)
    {
        if (m_started) {
            deliverBatch(changes);
        }
    }

private:
    bool m_started = false;
};

} // namespace quillmar::platform
