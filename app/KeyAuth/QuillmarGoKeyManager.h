#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

class UserStore;

namespace platform {
class BluetoothPeripheral;
}

// Finds the phone keys of a Bluetooth peripheral and writes what the central learns about it into
// them. It keeps nothing: every call reads the users as they are now, so keys that pairing, the keys
// screens or a sign-out added or removed are seen at once. One phone can carry the keys of several
// users and locks, so the calls act on every matching key. A key matches a peripheral when it has a
// peripheral id and it is the peripheral's identifier.
class QuillmarGoKeyManager {
public:
    explicit QuillmarGoKeyManager(const UserStore& userStore)
        : m_userStore(userStore)
    {
    }
    virtual ~QuillmarGoKeyManager() = default;

    // Every user's phone keys, users and keys in order; fobs are left out.
    virtual QList<std::shared_ptr<QuillmarGo>> quillmarGoKeys() const;
    // The peripheral's advertised name, or "No Name", and both key notifications.
    virtual void updateName(QuillmarGo& key) const;
    virtual void notifyUpdated(QuillmarGo& key) const;
    // The keys whose serial number is `serialNumber` (in any case) take the peripheral.
    virtual void updatePeripheral(
        const QString& serialNumber, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) const;
    virtual void attach(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) const;
    // Drops the peripheral object; the keys keep its id and so keep matching it.
    virtual void detach(const platform::BluetoothPeripheral& peripheral) const;
    virtual QList<std::shared_ptr<QuillmarGo>> keys(const platform::BluetoothPeripheral& peripheral) const;
    // The first matching key whose key-lock id is `keyLockId` in any case.
    virtual std::shared_ptr<QuillmarGo> key(
        const KeyLockId& keyLockId, const platform::BluetoothPeripheral& peripheral) const;
    virtual void setEnabled(
        bool enabled, const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId) const;
    virtual void setState(QuillmarGo::State state, const platform::BluetoothPeripheral& peripheral) const;
    virtual void setState(
        QuillmarGo::State state, const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId) const;
    virtual void setDisconnected(const platform::BluetoothPeripheral& peripheral) const;
    // The radio went down or restarted: every phone key is disconnected, none of them as departed.
    virtual void setAllDisconnected() const;
    virtual void updateRSSI(int rssi, const platform::BluetoothPeripheral& peripheral) const;

private:
    QList<std::shared_ptr<QuillmarGo>> keys(
        const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId) const;

    const UserStore& m_userStore;
};

} // namespace quillmar
