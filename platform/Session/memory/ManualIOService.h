#pragma once

#include "platform/Session/IOService.h"

namespace quillmar::platform {

// An idle time the test sets.
class ManualIOService : public IOService {
public:
    explicit ManualIOService(bool available = true)
        : m_available(available)
    {
    }

    bool isAvailable() const override { return m_available; }
    QCoro::Task<double> hidIdleTime() override { co_return m_available ? m_seconds : 0; }

    void setIdleSeconds(double seconds) { m_seconds = seconds; }

private:
    bool m_available;
    double m_seconds = 0;
};

} // namespace quillmar::platform
