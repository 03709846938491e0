#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "app/Proximity/LockOnWalkAwayProtocol.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SleepMonitor.h"
#include "platform/Session/SessionProbesFactory.h"

namespace quillmar {

class AutolockMonitorProtocol;
class Clock;
class Key;
class Timer;
class UserStore;

// Locks the desktop session when the user has walked away: no unfrozen key of any user is present, no
// input for longer than the walk-away timeout, no media playing, no microphone or camera in use, the
// session not locked yet, and a user still signed in by key as the auto-lock monitor counts it (a
// password sign-in counts once a key was present since), or locked by that monitor since the keys
// left. Polls every 3 seconds while the setting `lockOnWalkAway` is on; the idle time that counts is
// the session's input-idle time minus `idleTimeOffset`, the reading when the user was last known to
// be there. Lives on the main thread; the device lists are read off it.
class LockOnWalkAway : public QObject, public LockOnWalkAwayProtocol {
    Q_OBJECT

public:
    LockOnWalkAway(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        NotificationCenter& notifications, SleepMonitor& sleepMonitor, Clock& clock, platform::SessionProbes probes,
        std::shared_ptr<const AutolockMonitorProtocol> autolockMonitor, QObject* parent = nullptr);
    ~LockOnWalkAway() override;

    // Starts polling when the setting is on (and lists the devices again); restarts the 3-second period.
    void startTimer();
    // One poll.
    QCoro::Task<> checkIdle();
    // The lock decision over the last readings.
    QCoro::Task<bool> shouldLock();
    bool isAudioDeviceRunning() const;
    bool isCameraRunning() const;

    bool isPolling() const;
    double idleTime() const { return m_idleTime; }
    double idleTimeOffset() const { return m_idleTimeOffset; }
    const QList<platform::AudioDevice>& audioDevices() const { return m_audioDevices; }
    const QList<platform::VideoDevice>& cameraDevices() const { return m_cameraDevices; }

Q_SIGNALS:
    // A device list read off the main thread has been stored.
    void devicesRefreshed();

private:
    static constexpr std::chrono::seconds PollInterval { 3 };
    static constexpr std::chrono::seconds LockDelay { 1 };
    static constexpr std::chrono::seconds RefreshDelay { 3 };
    static constexpr std::chrono::seconds LockRequestPatience { 10 };

    bool settingIsOn() const;
    std::chrono::seconds timeout() const;
    QList<std::shared_ptr<Key>> unfrozenKeys() const;
    bool anyUserSignedInByKey() const;
    void stopPolling();
    void refreshDeviceLists();
    void restartReckoning() { m_idleTimeOffset = m_idleTime; }
    bool lockRequestPending() const;
    QCoro::Task<> lockAfterDelay();
    Timer* singleShot(std::chrono::seconds delay, void (LockOnWalkAway::*action)());

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    Clock& m_clock;
    platform::SessionProbes m_probes;
    std::shared_ptr<const AutolockMonitorProtocol> m_autolockMonitor;

    bool m_isPlayingMedia = false;
    double m_idleTime = 0;
    double m_idleTimeOffset = 0;
    QList<platform::AudioDevice> m_audioDevices;
    QList<platform::VideoDevice> m_cameraDevices;
    // Each refresh has a number; a list that comes back after the lists were emptied is dropped.
    quint64 m_listingGeneration = 0;
    bool m_idleUnreadableLogged = false;
    // When the last lock was asked for; none once the session was seen locked.
    std::optional<QDateTime> m_lockRequestedAt;

    Timer* m_timer = nullptr;
    Timer* m_wakeTimer = nullptr;
    Timer* m_deviceTimer = nullptr;
    ObservationToken m_browserActiveObservation;
    ObservationToken m_keyRangeObservation;
    SleepMonitor::Registration m_sleepRegistration;
    SleepMonitor::Registration m_wakeRegistration;
};

} // namespace quillmar
