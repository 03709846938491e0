#include "app/KeyAuth/BluetoothAuthStateChecker.h"

#include "core/Account/UserStore.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

BluetoothAuthStateChecker::BluetoothAuthStateChecker(UserStore& userStore, RadioSource radio, QObject* parent)
    : QObject(parent)
    , m_userStore(userStore)
    , m_radio(std::move(radio))
{
}

bool BluetoothAuthStateChecker::checkAuthorization()
{
    if (!m_userStore.requireBluetooth() || !m_radio) {
        return true;
    }
    const std::shared_ptr<platform::BluetoothRadio> radio = m_radio();
    if (!radio || radio->authorization() == platform::BluetoothRadio::Authorization::allowedAlways) {
        return true;
    }
    setShowBluetoothStateAlert(true);
    setBluetoothDisabled(true);
    return false;
}

void BluetoothAuthStateChecker::setShowBluetoothStateAlert(bool show)
{
    if (m_showAlert != show) {
        m_showAlert = show;
        Q_EMIT showBluetoothStateAlertChanged(show);
    }
}

void BluetoothAuthStateChecker::setBluetoothDisabled(bool disabled)
{
    if (m_disabled != disabled) {
        m_disabled = disabled;
        Q_EMIT bluetoothDisabledChanged(disabled);
    }
}

} // namespace quillmar
