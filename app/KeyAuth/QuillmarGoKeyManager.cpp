#include "app/KeyAuth/QuillmarGoKeyManager.h"

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

namespace {

const QString NoName = QStringLiteral("No Name");

bool matches(const QuillmarGo& key, const platform::BluetoothPeripheral& peripheral)
{
    return key.peripheralId() && *key.peripheralId() == PeripheralId(peripheral.identifier());
}

bool matches(const QuillmarGo& key, const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId)
{
    if (!matches(key, peripheral)) {
        return false;
    }
    const std::optional<KeyLockId> own = key.keyLockId();
    return own && *own == keyLockId;
}

} // namespace

QList<std::shared_ptr<QuillmarGo>> QuillmarGoKeyManager::quillmarGoKeys() const
{
    QList<std::shared_ptr<QuillmarGo>> result;
    for (const std::shared_ptr<User>& user : m_userStore.users()) {
        for (const std::shared_ptr<Key>& key : user->keys()) {
            if (auto phone = std::dynamic_pointer_cast<QuillmarGo>(key)) {
                result.append(std::move(phone));
            }
        }
    }
    return result;
}

void QuillmarGoKeyManager::updateName(QuillmarGo& key) const
{
    const auto& peripheral = key.peripheral();
    key.setName(peripheral ? peripheral->name().value_or(NoName) : NoName);
    notifyUpdated(key);
}

void QuillmarGoKeyManager::notifyUpdated(QuillmarGo& key) const
{
    key.notifyKeyStatusUpdated();
    key.notifyKeyDetailUpdated();
}

void QuillmarGoKeyManager::updatePeripheral(
    const QString& serialNumber, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) const
{
    for (const auto& key : quillmarGoKeys()) {
        if (key->serialNumber() == serialNumber) {
            key->setPeripheral(peripheral);
            key->notifyKeyStatusUpdated();
        }
    }
}

void QuillmarGoKeyManager::attach(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) const
{
    for (const auto& key : keys(*peripheral)) {
        key->setPeripheral(peripheral);
        key->setName(peripheral->name().value_or(NoName));
    }
}

void QuillmarGoKeyManager::detach(const platform::BluetoothPeripheral& peripheral) const
{
    for (const auto& key : keys(peripheral)) {
        key->setPeripheral(nullptr);
        key->notifyKeyStatusUpdated();
    }
}

QList<std::shared_ptr<QuillmarGo>> QuillmarGoKeyManager::keys(const platform::BluetoothPeripheral& peripheral) const
{
    QList<std::shared_ptr<QuillmarGo>> result;
    for (auto& key : quillmarGoKeys()) {
        if (matches(*key, peripheral)) {
            result.append(std::move(key));
        }
    }
    return result;
}

QList<std::shared_ptr<QuillmarGo>> QuillmarGoKeyManager::keys(
    const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId) const
{
    QList<std::shared_ptr<QuillmarGo>> result;
    for (auto& key : quillmarGoKeys()) {
        if (matches(*key, peripheral, keyLockId)) {
            result.append(std::move(key));
        }
    }
    return result;
}

std::shared_ptr<QuillmarGo> QuillmarGoKeyManager::key(
    const KeyLockId& keyLockId, const platform::BluetoothPeripheral& peripheral) const
{
    const auto found = keys(peripheral, keyLockId);
    return found.isEmpty() ? nullptr : found.first();
}

void QuillmarGoKeyManager::setEnabled(
    bool enabled, const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId) const
{
    for (const auto& key : keys(peripheral, keyLockId)) {
        key->setIsEnabled(enabled);
    }
}

void QuillmarGoKeyManager::setState(QuillmarGo::State state, const platform::BluetoothPeripheral& peripheral) const
{
    for (const auto& key : keys(peripheral)) {
        key->setState(state);
    }
}

void QuillmarGoKeyManager::setState(
    QuillmarGo::State state, const platform::BluetoothPeripheral& peripheral, const KeyLockId& keyLockId) const
{
    for (const auto& key : keys(peripheral, keyLockId)) {
        key->setState(state);
    }
}

void QuillmarGoKeyManager::setDisconnected(const platform::BluetoothPeripheral& peripheral) const
{
    setState(QuillmarGo::State::disconnected, peripheral);
}

void QuillmarGoKeyManager::setAllDisconnected() const
{
    for (const auto& key : quillmarGoKeys()) {
        key->radioLost();
    }
}

void QuillmarGoKeyManager::updateRSSI(int rssi, const platform::BluetoothPeripheral& peripheral) const
{
    for (const auto& key : keys(peripheral)) {
        key->updateRSSI(rssi);
    }
}

} // namespace quillmar
