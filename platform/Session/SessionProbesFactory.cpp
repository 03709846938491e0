#include "platform/Session/SessionProbesFactory.h"

#include <QDBusConnection>
#include <QLoggingCategory>

#include "platform/Session/linux/DBusSessionLock.h"
#include "platform/Session/linux/MprisNowPlaying.h"
#include "platform/Session/linux/PulseAudioDeviceSource.h"
#include "platform/Session/linux/SessionIOService.h"
#include "platform/Session/linux/SysfsVideoDeviceSource.h"
#include "platform/Session/linux/UdevUSBMonitor.h"
#include "platform/Session/linux/X11DisplayPower.h"
#include "platform/Session/linux/X11IdleTime.h"
#include "platform/Session/memory/ManualDisplayPower.h"
#include "platform/Session/memory/MemoryMediaDeviceSource.h"
#include "platform/Session/memory/ScriptedUSBMonitor.h"

Q_LOGGING_CATEGORY(lcSessionProbes, "com.quillmar.quillmarGo.Session")

namespace quillmar::platform {

SessionProbes makeSessionProbes()
{
    SessionProbes probes;
    auto ioService = std::make_shared<SessionIOService>(QDBusConnection::sessionBus(), X11IdleTime::open());
    qCInfo(lcSessionProbes, "Input idle time from: %s", qUtf8Printable(ioService->sourceName()));
    probes.ioService = ioService;
    probes.nowPlaying = std::make_shared<MprisNowPlaying>(QDBusConnection::sessionBus());
    if (std::shared_ptr<PulseAudioDeviceSource> pulse = PulseAudioDeviceSource::connect()) {
        qCInfo(lcSessionProbes, "Audio devices from the sound server");
        probes.audioDevices = std::move(pulse);
    } else {
        qCInfo(lcSessionProbes, "No sound server: no audio device counts as in use");
        probes.audioDevices = std::make_shared<MemoryMediaDeviceSource>();
    }
    probes.videoDevices = std::make_shared<SysfsVideoDeviceSource>();
    auto usb = std::make_shared<UdevUSBMonitor>();
    probes.usbMonitor = usb;
    probes.sessionLock = std::make_shared<DBusSessionLock>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    if (std::shared_ptr<DisplayPower> dpms = X11DisplayPower::open()) {
        qCInfo(lcSessionProbes, "Displays are turned off through X11 DPMS after a walk-away lock");
        probes.displayPower = std::move(dpms);
    } else {
        qCInfo(lcSessionProbes, "No X11 DPMS: the locker blanks the displays itself");
        probes.displayPower = std::make_shared<ManualDisplayPower>(false);
    }
    return probes;
}

SessionProbes makeDemoSessionProbes(QDBusConnection bus)
{
    qCInfo(lcSessionProbes, "Session probes on the demo's bus: the real session is neither read nor locked");
    return SessionProbes { std::make_shared<SessionIOService>(bus, nullptr), std::make_shared<MprisNowPlaying>(bus),
        std::make_shared<MemoryMediaDeviceSource>(), std::make_shared<MemoryMediaDeviceSource>(),
        std::make_shared<ScriptedUSBMonitor>(), std::make_shared<DBusSessionLock>(bus, bus),
        std::make_shared<ManualDisplayPower>(false) };
}

} // namespace quillmar::platform
