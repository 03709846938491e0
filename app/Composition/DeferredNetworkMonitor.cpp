#include "app/Composition/DeferredNetworkMonitor.h"

#include <QCoreApplication>
#include <QThread>

#include "core/Networking/NetworkMonitor.h"

namespace quillmar {

DeferredNetworkMonitor::DeferredNetworkMonitor() = default;

DeferredNetworkMonitor::~DeferredNetworkMonitor() = default;

bool DeferredNetworkMonitor::isConnected() const
{
    if (const NetworkMonitor* monitor = m_started.load(std::memory_order_acquire)) {
        return monitor->isConnected();
    }
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        start();
        return m_started.load(std::memory_order_acquire)->isConnected();
    }
    return true;
}

void DeferredNetworkMonitor::start() const
{
    if (m_monitor) {
        return;
    }
    m_monitor = std::make_unique<NetworkMonitor>();
    m_started.store(m_monitor.get(), std::memory_order_release);
}

} // namespace quillmar
