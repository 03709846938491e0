#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QMutex>
#include <QObject>

#include "platform/Session/MediaDevice.h"

struct pa_context;
struct pa_threaded_mainloop;

namespace quillmar::platform {

// The speakers and microphones of the sound server (PulseAudio, or PipeWire's pulse server): every sink and
// every source that is not the monitor of a sink, whatever its bus (built-in, USB, Bluetooth). A device runs
// while the server reports it RUNNING, that is while some program plays or records through it.
//
// The server is spoken to from libpulse's own thread. Whether a device runs is kept up to date from the
// server's change events, so asking is a look-up; listing asks the server and waits for its answer.
class PulseAudioDeviceSource : public QObject, public MediaDeviceSource {
    Q_OBJECT

public:
    // Connects to the session's server (PULSE_SERVER, else the user's default), without starting one.
    // None when no server answers.
    static std::shared_ptr<PulseAudioDeviceSource> connect();
    ~PulseAudioDeviceSource() override;

    QList<MediaDevice> allDevices() override;
    bool isRunningSomewhere(const MediaDevice& device) override;
    void setChangeCallback(std::function<void()> callback) override;

    // What the server's thread shares with the callers.
    struct Shared;

private:
    PulseAudioDeviceSource();
    bool open();
    void deviceArrivedOrLeft();

    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    std::unique_ptr<Shared> m_shared;
    std::function<void()> m_changed;
};

} // namespace quillmar::platform
