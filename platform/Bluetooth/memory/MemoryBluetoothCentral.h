#pragma once

#include "platform/Bluetooth/BluetoothCentral.h"

namespace quillmar::platform {

// A central on the simulated radio.
class MemoryBluetoothCentral : public BluetoothCentral {
    Q_OBJECT

public:
    explicit MemoryBluetoothCentral(QUuid identifier = QUuid::createUuid(), QObject* parent = nullptr)
        : BluetoothCentral(parent)
        , m_identifier(identifier)
    {
    }

    QUuid identifier() const override { return m_identifier; }

private:
    QUuid m_identifier;
};

} // namespace quillmar::platform
