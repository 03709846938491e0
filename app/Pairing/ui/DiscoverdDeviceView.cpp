#include "app/Pairing/ui/DiscoverdDeviceView.h"

#include <QHBoxLayout>

#include "app/KeyAuth/DiscoveredDevice.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/CenteringLabel.h"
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
    m_icon = deviceIcon(pictureType(*m_device), nullptr);
    m_icon->setObjectName(QStringLiteral("deviceIcon"));
    const QString detail
        = m_device->pairingMode() == PairingMode::additional ? tr("Additional Pairing") : tr("First Time Pairing");
    m_row = new ListRowTwoRowView(m_device->name(), detail);
    m_row->setObjectName(QStringLiteral("deviceText"));
    // The pictures keep their own colours: the images are drawn as they are, the phone in its palette.
    layout->addWidget(new CenteringLabel(m_icon, m_row, this), 0, Qt::AlignVCenter);
    layout->addStretch();
    connect(m_device.get(), &DiscoveredDevice::rssiChanged, this, qOverload<>(&QWidget::update));
}

} // namespace quillmar
