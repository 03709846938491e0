#pragma once

#include <atomic>
#include <optional>

#include <QNetworkInformation>
#include <QObject>

#include "core/Networking/NetworkMonitoring.h"

namespace quillmar {

// Follows the system's reachability reports (QNetworkInformation). Until the first report arrives,
// and when no reachability backend can be loaded at all, it counts as connected: starting as "not
// connected" would fail every request made before the first report.
class NetworkMonitor : public QObject, public NetworkMonitoring {
    Q_OBJECT

public:
    // Starts monitoring: loads the reachability backend and follows its reports.
    explicit NetworkMonitor(QObject* parent = nullptr);

    // Without a backend, for feeding reports by hand.
    struct Unstarted { };
    NetworkMonitor(Unstarted, QObject* parent = nullptr);

    bool isConnected() const override { return m_isConnected.load(std::memory_order_relaxed); }

    // Handles one report: `satisfied` is true when the path can reach the internet. Logs only changes,
    // and keeps quiet about the first change to connected (normally the initial report).
    void applyPathUpdate(bool satisfied);

    // Whether a reachability report counts as a usable path; nothing for a report that says nothing.
    static std::optional<bool> pathSatisfied(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    void connectivityChanged(bool connected);

private:
    std::atomic<bool> m_isConnected { true };
    // The last reported state; none before the first report, which the logging treats as not connected.
    std::optional<bool> m_reported;
    bool m_firstTime = true;
};

} // namespace quillmar
