#include "platform/Session/linux/PulseAudioDeviceSource.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <QMutexLocker>

namespace quillmar::platform {

namespace {

// Sinks and sources are numbered apart by the server; a source's id carries the top bit so that the two
// never meet. The server hands out indexes from 0 upwards, far below it.
constexpr quint32 SourceBit = 0x80000000u;

std::optional<QString> deviceName(const char* description, const char* name)
{
    if (description && *description) {
        return QString::fromUtf8(description);
    }
    if (name && *name) {
        return QString::fromUtf8(name);
    }
    return std::nullopt;
}

// Waits, with the main loop locked, until the server has answered `operation` or the connection broke.
void await(pa_threaded_mainloop* mainloop, pa_operation* operation)
{
    if (!operation) {
        return;
    }
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        pa_threaded_mainloop_wait(mainloop);
    }
    pa_operation_unref(operation);
}

} // namespace

struct PulseAudioDeviceSource::Shared {
    PulseAudioDeviceSource* owner = nullptr;
    pa_threaded_mainloop* mainloop = nullptr;
    // Filled by a listing's answers; touched only with the main loop locked.
    QList<MediaDevice> listing;

    QMutex mutex;
    QHash<quint32, bool> running;

    void record(quint32 id, bool isRunning)
    {
        const QMutexLocker lock(&mutex);
        running.insert(id, isRunning);
    }
    void forget(quint32 id)
    {
        const QMutexLocker lock(&mutex);
        running.remove(id);
    }

    static Shared* from(void* userdata) { return static_cast<Shared*>(userdata); }

    static void stateChanged(pa_context* context, void* userdata)
    {
        Shared* shared = from(userdata);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            const QMutexLocker lock(&shared->mutex);
            shared->running.clear();
        }
        pa_threaded_mainloop_signal(shared->mainloop, 0);
    }

    template <typename Info>
    static void listed(const Info* info, int eol, void* userdata, quint32 id, bool isMonitor, bool isRunning)
    {
        Shared* shared = from(userdata);
        if (eol != 0 || !info) {
            pa_threaded_mainloop_signal(shared->mainloop, 0);
            return;
        }
        if (isMonitor) {
            return;
        }
        shared->listing.append(MediaDevice { id, deviceName(info->description, info->name) });
        shared->record(id, isRunning);
    }
    static void sinkListed(pa_context*, const pa_sink_info* info, int eol, void* userdata)
    {
        listed(info, eol, userdata, info ? info->index : 0, false, info && info->state == PA_SINK_RUNNING);
    }
    static void sourceListed(pa_context*, const pa_source_info* info, int eol, void* userdata)
    {
        listed(info, eol, userdata, info ? (info->index | SourceBit) : 0,
            info && info->monitor_of_sink != PA_INVALID_INDEX, info && info->state == PA_SOURCE_RUNNING);
    }

    static void sinkChanged(pa_context*, const pa_sink_info* info, int eol, void* userdata)
    {
        if (eol == 0 && info) {
            from(userdata)->record(info->index, info->state == PA_SINK_RUNNING);
        }
    }
    static void sourceChanged(pa_context*, const pa_source_info* info, int eol, void* userdata)
    {
        if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX) {
            from(userdata)->record(info->index | SourceBit, info->state == PA_SOURCE_RUNNING);
        }
    }

    static void subscriptionEvent(
        pa_context* context, pa_subscription_event_type_t event, uint32_t index, void* userdata)
    {
        Shared* shared = from(userdata);
        const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        const bool isSink = facility == PA_SUBSCRIPTION_EVENT_SINK;
        if (!isSink && facility != PA_SUBSCRIPTION_EVENT_SOURCE) {
            return;
        }
        if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            shared->forget(isSink ? index : (index | SourceBit));
        } else {
            pa_operation* operation = isSink
                ? pa_context_get_sink_info_by_index(context, index, sinkChanged, shared)
                : pa_context_get_source_info_by_index(context, index, sourceChanged, shared);
            if (operation) {
                pa_operation_unref(operation);
            }
        }
        if (type != PA_SUBSCRIPTION_EVENT_CHANGE) {
            QMetaObject::invokeMethod(
                shared->owner, &PulseAudioDeviceSource::deviceArrivedOrLeft, Qt::QueuedConnection);
        }
    }
};

PulseAudioDeviceSource::PulseAudioDeviceSource()
    : m_shared(std::make_unique<Shared>())
{
    m_shared->owner = this;
}

std::shared_ptr<PulseAudioDeviceSource> PulseAudioDeviceSource::connect()
{
    std::shared_ptr<PulseAudioDeviceSource> source(new PulseAudioDeviceSource());
    if (!source->open()) {
        return nullptr;
    }
    return source;
}

bool PulseAudioDeviceSource::open()
{
    m_mainloop = pa_threaded_mainloop_new();
    if (!m_mainloop) {
        return false;
    }
    m_shared->mainloop = m_mainloop;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Quillmar");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_mainloop), "Quillmar", properties);
    pa_proplist_free(properties);
    if (!m_context || pa_threaded_mainloop_start(m_mainloop) < 0) {
        return false;
    }
    pa_threaded_mainloop_lock(m_mainloop);
    pa_context_set_state_callback(m_context, &Shared::stateChanged, m_shared.get());
    // Listening must not start a server where the session runs none.
    bool ready = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (ready && pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            ready = false;
            break;
        }
        pa_threaded_mainloop_wait(m_mainloop);
    }
    if (ready) {
        pa_context_set_subscribe_callback(m_context, &Shared::subscriptionEvent, m_shared.get());
        pa_operation* subscription = pa_context_subscribe(m_context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE), nullptr, nullptr);
        if (subscription) {
            pa_operation_unref(subscription);
        }
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return ready;
}

PulseAudioDeviceSource::~PulseAudioDeviceSource()
{
    if (!m_mainloop) {
        return;
    }
    if (m_context) {
        pa_threaded_mainloop_lock(m_mainloop);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_mainloop);
    }
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

QList<MediaDevice> PulseAudioDeviceSource::allDevices()
{
    pa_threaded_mainloop_lock(m_mainloop);
    QList<MediaDevice> devices;
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        await(m_mainloop, pa_context_get_sink_info_list(m_context, &Shared::sinkListed, m_shared.get()));
        await(m_mainloop, pa_context_get_source_info_list(m_context, &Shared::sourceListed, m_shared.get()));
        devices = std::exchange(m_shared->listing, {});
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return devices;
}

bool PulseAudioDeviceSource::isRunningSomewhere(const MediaDevice& device)
{
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->running.value(device.id, false);
}

void PulseAudioDeviceSource::setChangeCallback(std::function<void()> callback)
{
    m_changed = std::move(callback);
}

void PulseAudioDeviceSource::deviceArrivedOrLeft()
{
    if (m_changed) {
        m_changed();
    }
}

} // namespace quillmar::platform
