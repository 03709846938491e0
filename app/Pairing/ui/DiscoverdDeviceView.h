#pragma once

#include <memory>

#include <QWidget>

#include "core/KeyDevices/DevicePlatformType.h"

namespace quillmar {

class DiscoveredDevice;
class Icon;
class ListRowTwoRowView;

// One row of the keys found for pairing: the device's picture, its name and whether it pairs for the
// first time or in addition. Redrawn whenever the device reports a change.
class DiscoverdDeviceView : public QWidget {
    Q_OBJECT

public:
    explicit DiscoverdDeviceView(std::shared_ptr<DiscoveredDevice> device, QWidget* parent = nullptr);

    // What the device looks like: its platform when it names one; else a device without manufacturer
    // data is an iPhone, one whose firmware is 100 or 200 an Android phone, any other a fob.
    static DevicePlatformType pictureType(const DiscoveredDevice& device);

    const std::shared_ptr<DiscoveredDevice>& device() const { return m_device; }
    Icon* icon() const { return m_icon; }
    ListRowTwoRowView* row() const { return m_row; }

private:
    std::shared_ptr<DiscoveredDevice> m_device;
    Icon* m_icon;
    ListRowTwoRowView* m_row;
};

} // namespace quillmar
