#include "app/Shell/ui/BluetoothDisabledView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Shell/ShellKeys.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/WindowOpener.h"

namespace quillmar {

BluetoothDisabledView::BluetoothDisabledView(WindowOpener& opener, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(int(Spacing::large));
    layout->addStretch();
    auto* notice = new QLabel(tr("Please enable Bluetooth in Settings"), this);
    notice->setObjectName(QStringLiteral("bluetoothNotice"));
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
    auto* button = new QPushButton(tr("Open Settings"), this);
    button->setObjectName(QStringLiteral("openSettings"));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(button, &QPushButton::clicked, this, [&opener] { opener.openWindow(WindowIds::settings.toString()); });
}

} // namespace quillmar
