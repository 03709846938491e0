#include "app/Pairing/ui/DiscoverdDeviceView.h"

#include <QHBoxLayout>

#include "app/KeyAuth/DiscoveredDevice.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/ListRowTwoRowView.h"

namespace quillmar {

namespace {

Icon* deviceIcon(DevicePlatformType type, QWidget* parent)
{
    switch (type) {
    case DevicePlatformType::fob:
        return new Icon(Icon::Source::custom, QStringLiteral("fob.radiowaves.fill"), IconSize::list, parent);
    case DevicePlatformType::iPhone:
        return new Icon(
            Icon::Source::system, QStringLiteral("iphone.radiowaves.left.and.right"), IconSize::list, parent);
    case DevicePlatformType::android:
        return new Icon(
            Icon::Source::custom, QStringLiteral("android.radiowaves.left.and.right.fill"), IconSize::list, parent);
    }
    return nullptr;
}

} // namespace

DevicePlatformType DiscoverdDeviceView::pictureType(const DiscoveredDevice& device)
{
    if (device.deviceType()) {
        return *device.deviceType();
    }
    if (!device.manufacturerData()) {
        return DevicePlatformType::iPhone;
    }
    const quint16 firmware = device.manufacturerData()->firmwareVersion.rawValue();
    return firmware == 100 || firmware == 200 ? DevicePlatformType::android : DevicePlatformType::fob;
}

DiscoverdDeviceView::DiscoverdDeviceView(std::shared_ptr<DiscoveredDevice> device, QWidget* parent)
    : QWidget(parent)
    , m_device(std::move(device))
{
    setObjectName(QStringLiteral("discoveredDevice"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(Spacing::standard));
    m_icon = deviceIcon(pictureType(*m_device), this);
    m_icon->setObjectName(QStringLiteral("deviceIcon"));
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    const QString detail
        = m_device->pairingMode() == PairingMode::additional ? tr("Additional Pairing") : tr("First Time Pairing");
    m_row = new ListRowTwoRowView(m_device->name(), detail, this);
    m_row->setObjectName(QStringLiteral("deviceText"));
    layout->addWidget(m_row, 1, Qt::AlignVCenter);
    layout->addStretch();
    connect(m_device.get(), &DiscoveredDevice::rssiChanged, this, qOverload<>(&QWidget::update));
}

} // namespace quillmar
