#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QSet>

#include "platform/Session/MediaDevice.h"

class QSocketNotifier;

namespace quillmar::platform {

// The cameras: the video4linux devices of /sys/class/video4linux (id N for videoN, the name from its
// "name" file). A camera runs while a process of our user holds its /dev/videoN open; that is found by
// a walk over our processes' descriptors, done when the devices are listed and again, off the GUI
// thread, whenever inotify saw a device node opened or closed. Asking whether a camera runs reads the
// last walk's answer.
class SysfsVideoDeviceSource : public QObject, public MediaDeviceSource {
    Q_OBJECT

public:
    // The roots are "/sys", "/dev" and "/proc" except in tests.
    explicit SysfsVideoDeviceSource(QString sysRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"),
        QString procRoot = QStringLiteral("/proc"), QObject* parent = nullptr);
    ~SysfsVideoDeviceSource() override;

    // Lists the devices, watches their nodes and walks the processes once. Blocking.
    QList<MediaDevice> allDevices() override;
    bool isRunningSomewhere(const MediaDevice& device) override;

    // How many walks have finished; for tests and the benchmark.
    int walkCount() const;

    // What the walks share with the thread they run on.
    struct State;

Q_SIGNALS:
    // A walk that inotify started has finished.
    void walked();

private:
    void nodesTouched();

    QString m_sysRoot;
    QString m_devRoot;
    std::shared_ptr<State> m_state;
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quillmar::platform
