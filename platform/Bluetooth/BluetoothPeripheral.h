#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include "base/EnumTable.h"
#include "platform/Bluetooth/BluetoothError.h"

namespace quillmar::platform {

class BluetoothPeripheral;

// What a peripheral reports of its GATT client calls, on the main thread.
class BluetoothPeripheralDelegate {
public:
    virtual ~BluetoothPeripheralDelegate() = default;

    virtual void peripheralDidDiscoverServices(
        BluetoothPeripheral& peripheral, const std::optional<BluetoothError>& error)
        = 0;
    virtual void peripheralDidDiscoverCharacteristics(
        BluetoothPeripheral& peripheral, const QUuid& service, const std::optional<BluetoothError>& error)
        = 0;
    virtual void peripheralDidWriteValue(BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<BluetoothError>& error)
        = 0;
    virtual void peripheralDidUpdateValue(BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<QByteArray>& value, const std::optional<BluetoothError>& error)
        = 0;
    // Notifications then arrive as `peripheralDidUpdateValue` without an error.
    virtual void peripheralDidUpdateNotificationState(
        BluetoothPeripheral&, const QUuid&, const QUuid&, const std::optional<BluetoothError>&)
    {
    }
    // The device changed its GATT table; `invalidated` services are gone until discovered again.
    virtual void peripheralDidModifyServices(BluetoothPeripheral&, const QList<QUuid>&) { }
    virtual void peripheralDidReadRssi(BluetoothPeripheral&, int, const std::optional<BluetoothError>&) { }
};

// A remote Bluetooth LE device this computer talks to as a central: a fob or a phone key. The handle
// stays the same object for as long as the radio knows the device. Its GATT client works while it is
// connected; each call is answered once through the delegate, which one owner sets at a time.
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

    BluetoothPeripheralDelegate* delegate() const { return m_delegate; }
    // Replaces the previous delegate, which hears nothing more.
    void setDelegate(BluetoothPeripheralDelegate* delegate) { m_delegate = delegate; }

    // Discovers the services among `services` (every service when empty).
    virtual void discoverServices(const QList<QUuid>& services) = 0;
    // The services found so far.
    virtual QList<QUuid> services() const = 0;
    virtual void discoverCharacteristics(const QList<QUuid>& characteristics, const QUuid& service) = 0;
    // The characteristics of `service` found so far.
    virtual QList<QUuid> characteristics(const QUuid& service) const = 0;
    virtual void readValue(const QUuid& service, const QUuid& characteristic) = 0;
    // A write that the device confirms.
    virtual void writeValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic) = 0;
    // Switches the device's notifications of a discovered characteristic on or off.
    virtual void setNotifyValue(bool enabled, const QUuid& service, const QUuid& characteristic) = 0;
    // One signal-strength reading of the connected link, in dBm.
    virtual void readRssi() = 0;
    // The ATT MTU of a discovered characteristic's link, when the stack tells it.
    virtual std::optional<int> mtu(const QUuid&, const QUuid&) const { return std::nullopt; }

Q_SIGNALS:
    void nameChanged();
    void stateChanged(quillmar::platform::BluetoothPeripheral::LinkState state);

private:
    BluetoothPeripheralDelegate* m_delegate = nullptr;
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
