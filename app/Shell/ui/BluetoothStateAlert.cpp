#include "app/Shell/ui/BluetoothStateAlert.h"

#include <QPushButton>

namespace quillmar {

BluetoothStateAlert::BluetoothStateAlert(std::function<void()> callback, QWidget* parent)
    : QMessageBox(parent)
    , m_callback(std::move(callback))
{
    setObjectName(QStringLiteral("bluetoothStateAlert"));
    setWindowModality(Qt::WindowModal);
    setText(tr("Please Enable Bluetooth"));
    setInformativeText(tr("Quillmar requires Bluetooth to connect with quillmar and our desktop app."));
    m_goSettings = addButton(tr("Go Settings"), QMessageBox::AcceptRole);
    m_goSettings->setObjectName(QStringLiteral("goSettings"));
    m_ok = addButton(tr("OK"), QMessageBox::RejectRole);
    m_ok->setObjectName(QStringLiteral("ok"));
    setDefaultButton(qobject_cast<QPushButton*>(m_goSettings));
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == m_goSettings && m_callback) {
            m_callback();
        }
    });
}

} // namespace quillmar
