#pragma once

#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar::platform {

// A peripheral on the simulated radio; tests and demo mode script its name and link.
class MemoryBluetoothPeripheral : public BluetoothPeripheral {
    Q_OBJECT

public:
    explicit MemoryBluetoothPeripheral(
        QUuid identifier = QUuid::createUuid(), std::optional<QString> name = std::nullopt, QObject* parent = nullptr);

    QUuid identifier() const override { return m_identifier; }
    std::optional<QString> name() const override { return m_name; }
    LinkState state() const override { return m_state; }

    void setName(std::optional<QString> name);
    void setState(LinkState state);

private:
    QUuid m_identifier;
    std::optional<QString> m_name;
    LinkState m_state = LinkState::disconnected;
};

} // namespace quillmar::platform
