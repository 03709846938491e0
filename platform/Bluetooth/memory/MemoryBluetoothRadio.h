#pragma once

#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar::platform {

// The simulated radio: demo mode's adapter and the tests'. It starts powered on; scripts change it.
class MemoryBluetoothRadio : public BluetoothRadio {
    Q_OBJECT

public:
    explicit MemoryBluetoothRadio(State state = State::poweredOn, QObject* parent = nullptr)
        : BluetoothRadio(parent)
        , m_state(state)
    {
    }

    State state() const override { return m_state; }

    void simulateState(State state)
    {
        if (state != m_state) {
            m_state = state;
            Q_EMIT stateChanged(state);
        }
    }

private:
    State m_state;
};

} // namespace quillmar::platform
