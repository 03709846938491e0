#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QUuid>

#include "base/EnumTable.h"

namespace quillmar::platform {

// A remote Bluetooth LE device this computer talks to as a central: a fob or a phone key. The handle
// stays the same object for as long as the radio knows the device.
class BluetoothPeripheral : public QObject {
    Q_OBJECT

public:
    // The state of the link to the device.
    enum class LinkState { disconnected, connecting, connected, disconnecting };
    Q_ENUM(LinkState)

    using QObject::QObject;

    // The identifier the local radio gives the device; stable while it is known.
    virtual QUuid identifier() const = 0;
    // The advertised name, when the device gave one.
    virtual std::optional<QString> name() const = 0;
    virtual LinkState state() const = 0;

Q_SIGNALS:
    void nameChanged();
    void stateChanged(quillmar::platform::BluetoothPeripheral::LinkState state);
};

} // namespace quillmar::platform

namespace quillmar {

template <>
inline constexpr auto
    enumTable<platform::BluetoothPeripheral::LinkState> = makeEnumTable<platform::BluetoothPeripheral::LinkState, int>(
        u"LinkState",
        { { platform::BluetoothPeripheral::LinkState::disconnected, 0, u"Disconnected" },
            { platform::BluetoothPeripheral::LinkState::connecting, 1, u"Connecting" },
            { platform::BluetoothPeripheral::LinkState::connected, 2, u"Connected" },
            { platform::BluetoothPeripheral::LinkState::disconnecting, 3, u"Disconnecting" } });

} // namespace quillmar
