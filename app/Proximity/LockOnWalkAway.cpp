#include "app/Proximity/LockOnWalkAway.h"

#include <algorithm>

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "app/Proximity/AutolockMonitorProtocol.h"
#include "base/QMLogger.h"
#include "base/WorkerPool.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

bool anyRunning(const std::shared_ptr<platform::MediaDeviceSource>& source, const QList<platform::MediaDevice>& devices,
    QStringView message)
{
    for (const platform::MediaDevice& device : devices) {
        if (source->isRunningSomewhere(device)) {
            QMLogger::generic().debug(message, { device.description() });
            return true;
        }
    }
    return false;
}

} // namespace

LockOnWalkAway::LockOnWalkAway(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
    NotificationCenter& notifications, SleepMonitor& sleepMonitor, Clock& clock, platform::SessionProbes probes,
    std::shared_ptr<const AutolockMonitorProtocol> autolockMonitor, QObject* parent)
    : QObject(parent)
    , m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
    , m_clock(clock)
    , m_probes(std::move(probes))
    , m_autolockMonitor(std::move(autolockMonitor))
{
    connect(m_settings.get(), &AppSettings::preferencesChangedSubject, this,
        [this](AppSettings::MonitoredPreference preference) {
            if (preference != AppSettings::MonitoredPreference::lockOnWalkAway) {
                return;
            }
            if (settingIsOn()) {
                startTimer();
            } else {
                stopPolling();
            }
        });
    // A device plugged in or out changes the lists only once it has settled.
    const auto deviceChanged = [this] {
        if (!m_deviceTimer) {
            m_deviceTimer = singleShot(RefreshDelay, &LockOnWalkAway::refreshDeviceLists);
        }
    };
    m_probes.usbMonitor->setCallback([deviceChanged](bool) { deviceChanged(); });
    m_probes.audioDevices->setChangeCallback(deviceChanged);
    m_probes.videoDevices->setChangeCallback(deviceChanged);
    if (!m_probes.usbMonitor->start()) {
        QMLogger::generic().error(u"USB devices cannot be watched: a device plugged in later is not seen");
    }
    m_browserActiveObservation
        = notifications.observe(AppNotifications::browserActive.toString(), this, [this](const Notification& note) {
              const QVariant value
                  = note.object ? note.object->property(AppNotifications::browserActiveValueProperty) : QVariant();
              if (value.metaType() == QMetaType::fromType<bool>() && value.toBool()) {
                  restartReckoning();
              }
          });
    m_keyRangeObservation
        = notifications.observe(KeyDeviceKeys::keyRangeUpdated, this, [this](const Notification& note) {
              const auto* key = qobject_cast<const Key*>(note.object.data());
              if (key && key->authenticated() && settingIsOn()) {
                  restartReckoning();
              }
          });
    const QPointer<LockOnWalkAway> self(this);
    m_sleepRegistration = sleepMonitor.addObserverForSleep([self]() -> QCoro::Task<> {
        if (self) {
            self->stopPolling();
        }
        co_return;
    });
    m_wakeRegistration = sleepMonitor.addObserverForWake([self]() -> QCoro::Task<> {
        if (self && !self->m_wakeTimer) {
            self->m_wakeTimer = self->singleShot(RefreshDelay, &LockOnWalkAway::startTimer);
        }
        co_return;
    });
    startTimer();
}

LockOnWalkAway::~LockOnWalkAway()
{
    // The monitor may outlive this object where its probes are shared.
    m_probes.usbMonitor->setCallback({});
    m_probes.audioDevices->setChangeCallback({});
    m_probes.videoDevices->setChangeCallback({});
}

bool LockOnWalkAway::settingIsOn() const
{
    return m_settings->groupStore()->value(SettingsKeys::lockOnWalkAway);
}

std::chrono::seconds LockOnWalkAway::timeout() const
{
    return std::chrono::seconds(int(m_settings->groupStore()->value(SettingsKeys::lockOnWalkAwayInterval)));
}

Timer* LockOnWalkAway::singleShot(std::chrono::seconds delay, void (LockOnWalkAway::*action)())
{
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, timer, action] {
        if (timer == m_deviceTimer) {
            m_deviceTimer = nullptr;
        } else if (timer == m_wakeTimer) {
            m_wakeTimer = nullptr;
        }
        timer->deleteLater();
        (this->*action)();
    });
    timer->start(delay);
    return timer;
}

bool LockOnWalkAway::isPolling() const
{
    return m_timer && m_timer->isActive();
}

void LockOnWalkAway::startTimer()
{
    if (!settingIsOn()) {
        return;
    }
    refreshDeviceLists();
    if (!m_timer) {
        m_timer = m_clock.createTimer(this);
        connect(m_timer, &Timer::timeout, this,
            [this] { runDetached(checkIdle(), QMLogger::generic(), QStringLiteral("The walk-away poll")); });
    }
    m_timer->start(PollInterval);
}

void LockOnWalkAway::stopPolling()
{
    if (m_timer) {
        m_timer->stop();
    }
    ++m_listingGeneration;
    m_audioDevices.clear();
    m_cameraDevices.clear();
}

void LockOnWalkAway::refreshDeviceLists()
{
    const quint64 generation = ++m_listingGeneration;
    const auto list = [this, generation](std::shared_ptr<platform::MediaDeviceSource> source,
                          QList<platform::MediaDevice> LockOnWalkAway::*field, QStringView message) {
        auto* watcher = new QFutureWatcher<QList<platform::MediaDevice>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, field] {
            watcher->deleteLater();
            if (generation == m_listingGeneration) {
                this->*field = watcher->result();
                Q_EMIT devicesRefreshed();
            }
        });
        watcher->setFuture(QtConcurrent::run(&workerPool(), [source, message] {
            const QList<platform::MediaDevice> devices = source->allDevices();
            QMLogger::generic().notice(message, { platform::MediaDevice::describe(devices) });
            return devices;
        }));
    };
    list(m_probes.audioDevices, &LockOnWalkAway::m_audioDevices, u"Found audio devices: %{public}s");
    list(m_probes.videoDevices, &LockOnWalkAway::m_cameraDevices, u"Found video devices: %{public}s");
}

bool LockOnWalkAway::isAudioDeviceRunning() const
{
    return anyRunning(m_probes.audioDevices, m_audioDevices, u"Audio device '%{public}s' is running");
}

bool LockOnWalkAway::isCameraRunning() const
{
    return anyRunning(m_probes.videoDevices, m_cameraDevices, u"Video device '%{public}s' is running");
}

QList<std::shared_ptr<Key>> LockOnWalkAway::unfrozenKeys() const
{
    QList<std::shared_ptr<Key>> keys = m_userStore->allKeys();
    keys.removeIf([](const std::shared_ptr<Key>& key) { return !key || key->isFrozen(); });
    return keys;
}

bool LockOnWalkAway::anyUserSignedInByKey() const
{
    return std::any_of(m_userStore->users().begin(), m_userStore->users().end(), [this](const auto& user) {
        return user->authenticationState() == User::AuthenticationState::authenticatedByKey
            || (m_autolockMonitor
                && (m_autolockMonitor->countsAsSignedInByKey(user->id())
                    || m_autolockMonitor->lockedSinceKeysLeft(user->id())));
    });
}

bool LockOnWalkAway::lockRequestPending() const
{
    return m_lockRequestedAt && m_lockRequestedAt->msecsTo(m_clock.now()) < qint64(LockRequestPatience.count()) * 1000;
}

QCoro::Task<> LockOnWalkAway::checkIdle()
{
    if (!settingIsOn()) {
        co_return;
    }
    const QList<std::shared_ptr<Key>> keys = unfrozenKeys();
    if (keys.isEmpty()) {
        co_return;
    }
    const QPointer<LockOnWalkAway> self(this);
    const std::shared_ptr<platform::NowPlaying> nowPlaying = m_probes.nowPlaying;
    auto playing = nowPlaying->isPlaying();
    const bool isPlaying = co_await playing;
    if (!self) {
        co_return;
    }
    m_isPlayingMedia = isPlaying;

    const std::shared_ptr<platform::IOService> ioService = m_probes.ioService;
    auto idleTask = ioService->hidIdleTime();
    const double reading = co_await idleTask;
    if (!self) {
        co_return;
    }
    if (!m_probes.ioService->isAvailable() && !m_idleUnreadableLogged) {
        m_idleUnreadableLogged = true;
        QMLogger::generic().error(u"The input idle time cannot be read: walk-away never locks this session");
    }
    if (reading < m_idleTime) {
        m_idleTimeOffset = reading;
    }
    m_idleTime = reading;

    if (isAudioDeviceRunning() || isCameraRunning() || m_isPlayingMedia) {
        restartReckoning();
        co_return;
    }
    if (std::any_of(keys.begin(), keys.end(), [](const auto& key) { return key->authenticated(); })) {
        restartReckoning();
        co_return;
    }
    auto decision = shouldLock();
    const bool lockNow = co_await decision;
    if (!self || !lockNow || lockRequestPending()) {
        co_return;
    }
    const bool camera = isCameraRunning();
    const bool audio = isAudioDeviceRunning();
    const QMLogger& log = QMLogger::generic();
    log.notice(u"Idle time reached %f %f media: %{bool}d, camera: %{bool}d, audio: %{bool}d",
        { m_idleTime, m_idleTimeOffset, m_isPlayingMedia, camera, audio });
    log.notice(u"Audio devices: %{public}s", { platform::MediaDevice::describe(m_audioDevices) });
    log.notice(u"Camera devices: %{public}s", { platform::MediaDevice::describe(m_cameraDevices) });
    for (const std::shared_ptr<Key>& key : keys) {
        log.notice(u"Key status: %s", { key->description() });
    }
    m_lockRequestedAt = m_clock.now();
    Timer* delay = m_clock.createTimer(this);
    delay->setSingleShot(true);
    connect(delay, &Timer::timeout, this, [this, delay] {
        delay->deleteLater();
        runDetached(lockAfterDelay(), QMLogger::generic(), QStringLiteral("The walk-away lock"));
    });
    delay->start(LockDelay);
}

QCoro::Task<bool> LockOnWalkAway::shouldLock()
{
    if (!(double(timeout().count()) < m_idleTime - m_idleTimeOffset) || m_isPlayingMedia || isAudioDeviceRunning()
        || isCameraRunning()) {
        co_return false;
    }
    const QPointer<LockOnWalkAway> self(this);
    const std::shared_ptr<platform::SessionLock> sessionLock = m_probes.sessionLock;
    auto lockedTask = sessionLock->isLocked();
    const std::optional<bool> locked = co_await lockedTask;
    if (!self) {
        co_return false;
    }
    // A state nobody can tell counts as unlocked: the lock request is then harmless.
    if (locked.value_or(false)) {
        m_lockRequestedAt.reset();
        co_return false;
    }
    co_return anyUserSignedInByKey();
}

QCoro::Task<> LockOnWalkAway::lockAfterDelay()
{
    // The user may have come back, or turned the feature off, during the delay.
    const QList<std::shared_ptr<Key>> keys = unfrozenKeys();
    if (!settingIsOn() || keys.isEmpty()
        || std::any_of(keys.begin(), keys.end(), [](const auto& key) { return key->authenticated(); })) {
        m_lockRequestedAt.reset();
        co_return;
    }
    const QPointer<LockOnWalkAway> self(this);
    const std::shared_ptr<platform::SessionLock> sessionLock = m_probes.sessionLock;
    const std::shared_ptr<platform::DisplayPower> displayPower = m_probes.displayPower;
    auto lockedTask = sessionLock->isLocked();
    const std::optional<bool> locked = co_await lockedTask;
    if (locked.value_or(false)) {
        if (self) {
            m_lockRequestedAt.reset();
        }
        co_return;
    }
    auto lockTask = sessionLock->lock();
    const bool done = co_await lockTask;
    if (!done) {
        QMLogger::generic().error(u"Failed to lock the session");
        if (self) {
            m_lockRequestedAt.reset();
        }
        co_return;
    }
    if (!displayPower->turnOff()) {
        QMLogger::generic().info(u"The displays cannot be turned off here; the lock screen blanks them");
    }
}

} // namespace quillmar
