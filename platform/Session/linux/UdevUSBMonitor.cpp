#include "platform/Session/linux/UdevUSBMonitor.h"

#include <libudev.h>

#include <cstring>

#include <QSocketNotifier>

namespace quillmar::platform {

UdevUSBMonitor::UdevUSBMonitor(QObject* parent)
    : USBMonitor(parent)
{
}

UdevUSBMonitor::~UdevUSBMonitor()
{
    delete m_notifier;
    if (m_monitor) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev) {
        udev_unref(m_udev);
    }
}

bool UdevUSBMonitor::start()
{
    if (m_notifier) {
        return true;
    }
    m_udev = udev_new();
    if (!m_udev) {
        return false;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        return false;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        return false;
    }
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevUSBMonitor::drain);
    return true;
}

void UdevUSBMonitor::drain()
{
    // The monitor's socket does not block: reading stops when nothing more is waiting.
    QList<bool> changes;
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        if (action && std::strcmp(action, "add") == 0) {
            changes.append(true);
        } else if (action && std::strcmp(action, "remove") == 0) {
            changes.append(false);
        }
        udev_device_unref(device);
    }
    deliverBatch(changes);
}

} // namespace quillmar::platform
