#pragma once

#include <QMutex>
#include <QSet>

#include "platform/Session/MediaDevice.h"

namespace quillmar::platform {

// Devices the test lists and starts; safe to ask from a listing thread.
class MemoryMediaDeviceSource : public MediaDeviceSource {
public:
    QList<MediaDevice> allDevices() override
    {
        const QMutexLocker lock(&m_mutex);
        ++m_listings;
        return m_devices;
    }
    bool isRunningSomewhere(const MediaDevice& device) override
    {
        const QMutexLocker lock(&m_mutex);
        return m_running.contains(device.id);
    }

    void setChangeCallback(std::function<void()> callback) override { m_changed = std::move(callback); }

    void setDevices(QList<MediaDevice> devices)
    {
        const QMutexLocker lock(&m_mutex);
        m_devices = std::move(devices);
    }
    // Tells the watcher that devices came or went, as a sound server does.
    void announceChange()
    {
        if (m_changed) {
            m_changed();
        }
    }
    void setRunning(quint32 id, bool running)
    {
        const QMutexLocker lock(&m_mutex);
        if (running) {
            m_running.insert(id);
        } else {
            m_running.remove(id);
        }
    }
    int listingCount() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_listings;
    }

private:
    mutable QMutex m_mutex;
    QList<MediaDevice> m_devices;
    QSet<quint32> m_running;
    int m_listings = 0;
    std::function<void()> m_changed;
};

} // namespace quillmar::platform
