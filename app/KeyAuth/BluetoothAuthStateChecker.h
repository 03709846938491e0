#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace quillmar {

class UserStore;

namespace platform {
class BluetoothRadio;
} // namespace platform

// Tells the screens when the system has refused this program the use of Bluetooth while some
// signed-in user owns a lock or a key, which then cannot work. The flags are only ever raised here;
// the screens lower them (the alert's buttons).
class BluetoothAuthStateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showBluetoothStateAlert READ showBluetoothStateAlert WRITE setShowBluetoothStateAlert NOTIFY
            showBluetoothStateAlertChanged)
    Q_PROPERTY(
        bool isBluetoothDisabled READ isBluetoothDisabled WRITE setBluetoothDisabled NOTIFY bluetoothDisabledChanged)

public:
    // The radio is asked for only when a user needs Bluetooth, so a start-up without keys never
    // touches the adapter. Without a source the use counts as allowed.
    using RadioSource = std::function<std::shared_ptr<platform::BluetoothRadio>()>;

    BluetoothAuthStateChecker(UserStore& userStore, RadioSource radio, QObject* parent = nullptr);

    // True when nothing stands in the way of Bluetooth; false after raising both flags.
    bool checkAuthorization();

    bool showBluetoothStateAlert() const { return m_showAlert; }
    void setShowBluetoothStateAlert(bool show);
    bool isBluetoothDisabled() const { return m_disabled; }
    void setBluetoothDisabled(bool disabled);

Q_SIGNALS:
    void showBluetoothStateAlertChanged(bool show);
    void bluetoothDisabledChanged(bool disabled);

private:
    UserStore& m_userStore;
    RadioSource m_radio;
    bool m_showAlert = false;
    bool m_disabled = false;
};

} // namespace quillmar
