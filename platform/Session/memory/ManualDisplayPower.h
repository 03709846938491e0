#pragma once

#include "platform/Session/DisplayPower.h"

namespace quillmar::platform {

// Counts the requests to turn the displays off.
class ManualDisplayPower : public DisplayPower {
public:
    explicit ManualDisplayPower(bool supported = true)
        : m_supported(supported)
    {
    }

    bool turnOff() override
    {
        ++m_turnOffCount;
        return m_supported;
    }
    int turnOffCount() const { return m_turnOffCount; }

private:
    bool m_supported;
    int m_turnOffCount = 0;
};

} // namespace quillmar::platform
