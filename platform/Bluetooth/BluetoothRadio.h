#pragma once

#include <QObject>
#include <QString>

#include "base/EnumTable.h"

namespace quillmar::platform {

// This computer's Bluetooth LE adapter as the key managers see it: whether it can be used, and when
// that changes. The managers are made over it; the devices it finds are `BluetoothPeripheral`s and
// `BluetoothCentral`s.
class BluetoothRadio : public QObject {
    Q_OBJECT

public:
    enum class State { unsupported, unauthorized, poweredOff, poweredOn };
    Q_ENUM(State)

    using QObject::QObject;

    virtual State state() const = 0;

Q_SIGNALS:
    void stateChanged(quillmar::platform::BluetoothRadio::State state);
};

} // namespace quillmar::platform

namespace quillmar {

template <>
inline constexpr auto enumTable<platform::BluetoothRadio::State> = makeEnumTable<platform::BluetoothRadio::State, int>(
    u"BluetoothRadioState",
    { { platform::BluetoothRadio::State::unsupported, 0, u"Unsupported" },
        { platform::BluetoothRadio::State::unauthorized, 1, u"Unauthorized" },
        { platform::BluetoothRadio::State::poweredOff, 2, u"PoweredOff" },
        { platform::BluetoothRadio::State::poweredOn, 3, u"PoweredOn" } });

} // namespace quillmar
