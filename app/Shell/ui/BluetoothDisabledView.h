#pragma once

#include <QWidget>

namespace quillmar {

class WindowOpener;

// Shown by the pairing screens in place of their content while Bluetooth is unavailable: the notice
// and a button to this application's settings window.
class BluetoothDisabledView : public QWidget {
    Q_OBJECT

public:
    explicit BluetoothDisabledView(WindowOpener& opener, QWidget* parent = nullptr);
};

} // namespace quillmar
