#pragma once

#include <memory>

#include <QDBusConnection>

#include "platform/Session/DisplayPower.h"
#include "platform/Session/IOService.h"
#include "platform/Session/MediaDevice.h"
#include "platform/Session/NowPlaying.h"
#include "platform/Session/SessionLock.h"
#include "platform/Session/USBMonitor.h"

namespace quillmar::platform {

// What the walk-away lock reads of the desktop session and how it locks it.
struct SessionProbes {
    std::shared_ptr<IOService> ioService;
    std::shared_ptr<NowPlaying> nowPlaying;
    std::shared_ptr<MediaDeviceSource> audioDevices;
    std::shared_ptr<MediaDeviceSource> videoDevices;
    std::shared_ptr<USBMonitor> usbMonitor;
    std::shared_ptr<SessionLock> sessionLock;
    std::shared_ptr<DisplayPower> displayPower;
};

// The session's own probes, and logs which it found: the idle time of GNOME's idle monitor or the X
// server, MPRIS players, the sound server's speakers and microphones, the video4linux cameras, udev's USB
// events, logind's (or the screen saver's) lock and X11 DPMS.
SessionProbes makeSessionProbes();

// The probes of a demo's own session, served on `bus`: logind, GNOME's idle monitor and MPRIS players are
// read there; audio devices, cameras and USB events are not read, and the displays are not turned off.
SessionProbes makeDemoSessionProbes(QDBusConnection bus);

} // namespace quillmar::platform
