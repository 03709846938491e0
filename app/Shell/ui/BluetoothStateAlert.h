#pragma once

#include <functional>

#include <QMessageBox>

namespace quillmar {

// The shared alert that asks the user to switch Bluetooth on. "Go Settings" runs the screen's
// callback once and closes the alert; "OK" only closes it. Opened window-modal, without blocking.
class BluetoothStateAlert : public QMessageBox {
    Q_OBJECT

public:
    BluetoothStateAlert(std::function<void()> callback, QWidget* parent = nullptr);

    QAbstractButton* goSettingsButton() const { return m_goSettings; }
    QAbstractButton* okButton() const { return m_ok; }

private:
    std::function<void()> m_callback;
    QAbstractButton* m_goSettings;
    QAbstractButton* m_ok;
};

} // namespace quillmar
