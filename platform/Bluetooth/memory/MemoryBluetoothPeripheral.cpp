#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::platform {

MemoryBluetoothPeripheral::MemoryBluetoothPeripheral(QUuid identifier, std::optional<QString> name, QObject* parent)
    : BluetoothPeripheral(parent)
    , m_identifier(identifier)
    , m_name(std::move(name))
{
}

void MemoryBluetoothPeripheral::setName(std::optional<QString> name)
{
    if (m_name != name) {
        m_name = std::move(name);
        Q_EMIT nameChanged();
    }
}

void MemoryBluetoothPeripheral::setState(LinkState state)
{
    if (m_state != state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    }
}

} // namespace quillmar::platform
