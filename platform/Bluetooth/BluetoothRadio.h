#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "base/EnumTable.h"

namespace quillmar::platform {

class BluetoothCentralManager;
class BluetoothCentralManagerDelegate;
class BluetoothPeripheralManager;
class BluetoothPeripheralManagerDelegate;
struct BluetoothPeripheralManagerOptions;

// This computer's Bluetooth LE adapter as the key managers see it: whether it can be used, and when
// that changes. The managers make their own central managers over it; the devices those find are
// `BluetoothPeripheral`s, one handle per device for as long as the radio knows it. As a peripheral,
// the centrals that connect are `BluetoothCentral`s, one handle each in the same way.
class BluetoothRadio : public QObject {
    Q_OBJECT

public:
    // The raw values are the ones the logs and alerts have always shown (0 unknown … 5 powered on).
    enum class State { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };
    Q_ENUM(State)
    // Whether this program may use Bluetooth at all; denied only when the system refused us.
    enum class Authorization { allowedAlways, denied };
    Q_ENUM(Authorization)

    using QObject::QObject;

    virtual State state() const = 0;
    virtual Authorization authorization() const = 0;

    // A new central manager reporting to `delegate`, which must outlive it. Its first state report
    // arrives from the event loop after this returns, never during the call.
    virtual std::unique_ptr<BluetoothCentralManager> makeCentralManager(BluetoothCentralManagerDelegate& delegate) = 0;
    // A new peripheral manager reporting to `delegate`, which must outlive it; as above, its first
    // state report (after any restoration) arrives from the event loop.
    virtual std::unique_ptr<BluetoothPeripheralManager> makePeripheralManager(
        BluetoothPeripheralManagerDelegate& delegate, const BluetoothPeripheralManagerOptions& options)
        = 0;

Q_SIGNALS:
    void stateChanged(quillmar::platform::BluetoothRadio::State state);
};

} // namespace quillmar::platform

namespace quillmar {

template <>
inline constexpr auto enumTable<platform::BluetoothRadio::State> = makeEnumTable<platform::BluetoothRadio::State, int>(
    u"BluetoothRadioState",
    { { platform::BluetoothRadio::State::unknown, 0, u"Unknown" },
        { platform::BluetoothRadio::State::resetting, 1, u"Resetting" },
        { platform::BluetoothRadio::State::unsupported, 2, u"Unsupported" },
        { platform::BluetoothRadio::State::unauthorized, 3, u"Unauthorized" },
        { platform::BluetoothRadio::State::poweredOff, 4, u"Powered Off" },
        { platform::BluetoothRadio::State::poweredOn, 5, u"Powered On" } });

} // namespace quillmar
