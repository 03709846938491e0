#include "core/Networking/NetworkMonitor.h"

#include <QNetworkInformation>

#include "base/QMLogger.h"

namespace quillmar {

// Unknown carries no information. A local or site network is a usable path: the service may sit on
// an intranet or behind a proxy the backend cannot see through, so only a machine with no network
// at all counts as offline.
std::optional<bool> NetworkMonitor::pathSatisfied(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
        return false;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return std::nullopt;
}

NetworkMonitor::NetworkMonitor(Unstarted, QObject* parent)
    : QObject(parent)
{
}

NetworkMonitor::NetworkMonitor(QObject* parent)
    : NetworkMonitor(Unstarted {}, parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QMLogger::network().info(u"No reachability backend; the network counts as connected");
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) {
            if (const auto satisfied = pathSatisfied(reachability)) {
                applyPathUpdate(*satisfied);
            }
        });
    if (const auto satisfied = pathSatisfied(information->reachability())) {
        applyPathUpdate(*satisfied);
    }
}

void NetworkMonitor::applyPathUpdate(bool satisfied)
{
    const bool wasConnected = m_isConnected.exchange(satisfied, std::memory_order_relaxed);
    const bool previous = m_reported.value_or(false);
    m_reported = satisfied;
    if (wasConnected != satisfied) {
        Q_EMIT connectivityChanged(satisfied);
    }
    if (previous == satisfied) {
        return;
    }
    if (!satisfied) {
        QMLogger::network().info(u"Device is not connected to the internet");
    } else if (m_firstTime) {
        m_firstTime = false;
    } else {
        QMLogger::network().info(u"Device is connected to the internet");
    }
}

} // namespace quillmar
