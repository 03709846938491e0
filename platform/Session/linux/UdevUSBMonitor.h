#pragma once

#include "platform/Session/USBMonitor.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace quillmar::platform {

// USB devices arriving and leaving, from udev's monitor (subsystem "usb", type "usb_device"). The
// events waiting when the socket turns readable are read together as one batch.
class UdevUSBMonitor : public USBMonitor {
    Q_OBJECT

public:
    explicit UdevUSBMonitor(QObject* parent = nullptr);
    ~UdevUSBMonitor() override;

    bool start() override;

private:
    void drain();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quillmar::platform
