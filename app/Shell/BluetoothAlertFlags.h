#pragma once

#include <functional>

#include <QObject>

namespace quillmar {

// The main window's Bluetooth authorisation state: whether the "Please Enable Bluetooth" alert is to
// show and whether Bluetooth is off for the application. `checkAuthorization` asks the Bluetooth
// layer through the injected check, which sets the flags; without one (no Bluetooth layer in this
// build) it sets nothing and no alert shows.
class BluetoothAlertFlags : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showBluetoothStateAlert READ showBluetoothStateAlert WRITE setShowBluetoothStateAlert NOTIFY
            showBluetoothStateAlertChanged)

public:
    using Check = std::function<void(BluetoothAlertFlags&)>;

    explicit BluetoothAlertFlags(Check check = {}, QObject* parent = nullptr)
        : QObject(parent)
        , m_check(std::move(check))
    {
    }

    void checkAuthorization()
    {
        if (m_check) {
            m_check(*this);
        }
    }

    bool showBluetoothStateAlert() const { return m_showAlert; }
    void setShowBluetoothStateAlert(bool show)
    {
        if (m_showAlert != show) {
            m_showAlert = show;
            Q_EMIT showBluetoothStateAlertChanged(show);
        }
    }
    bool isBluetoothDisabled() const { return m_disabled; }
    void setBluetoothDisabled(bool disabled) { m_disabled = disabled; }

Q_SIGNALS:
    void showBluetoothStateAlertChanged(bool show);

private:
    Check m_check;
    bool m_showAlert = false;
    bool m_disabled = false;
};

} // namespace quillmar
