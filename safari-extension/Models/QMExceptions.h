#pragma once

#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

namespace quillmar {
class Clock;
class Timer;
namespace platform {
class SettingsStore;
}
} // namespace quillmar

namespace quillmar::safari {

class QMAPI;

// The web service's website exceptions: a list per host pattern (a full host, or "*." and a domain for
// all its subdomains), kept in the extension's suite so that a restart has them at once, and checked
// for a newer list at start and once a day.
class QMExceptions : public QObject {
    Q_OBJECT

public:
    static constexpr int UpdateIntervalMs = 86'400'000;

    QMExceptions(platform::SettingsStore& defaults, QMAPI& api, Clock& clock, QObject* parent = nullptr);

    // Loads the stored copy, checks for an update, and checks again every day.
    void start();

    // The entries for a page's parsed URL: its host's own, else (for a host with a subdomain) its
    // domain's wildcard entries.
    QJsonArray searchExceptions(const std::optional<QJsonObject>& parsedURL) const;

    void loadStored();
    void checkForUpdate();
    void download(double updated);
    void store(const QJsonValue& exceptions, double updated);

    const QJsonValue& exceptions() const { return m_exceptions; }
    double lastUpdated() const { return m_lastUpdated; }

private:
    platform::SettingsStore& m_defaults;
    QMAPI& m_api;
    Clock& m_clock;
    QJsonValue m_exceptions = QJsonObject();
    double m_lastUpdated = 0;
    Timer* m_updateTimer = nullptr;
};

} // namespace quillmar::safari
