#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace quillmar::platform {

// A device that records or plays (a microphone, a speaker, a camera), as listed by its source.
struct MediaDevice {
    quint32 id = 0;
    std::optional<QString> name;

    // The name, or "Unknown" when it could not be read.
    QString description() const { return name.value_or(QStringLiteral("Unknown")); }

    static QString describe(const QList<MediaDevice>& devices)
    {
        QStringList names;
        for (const MediaDevice& device : devices) {
            names.append(device.description());
        }
        return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
    }

    bool operator==(const MediaDevice&) const = default;
};

using AudioDevice = MediaDevice;
using VideoDevice = MediaDevice;

// The devices of one kind and whether one of them is in use. Both calls may run on any thread; listing
// may be slow, asking whether a listed device runs is cheap.
class MediaDeviceSource {
public:
    virtual ~MediaDeviceSource() = default;

    // The devices present now; empty when they cannot be read.
    virtual QList<MediaDevice> allDevices() = 0;
    // Whether `device` is in use by any program; false when that cannot be told.
    virtual bool isRunningSomewhere(const MediaDevice& device) = 0;
    // Called on the thread that made the source whenever a device arrived or left, for sources that can
    // tell; set before the source is used, cleared by an empty function.
    virtual void setChangeCallback(std::function<void()> callback) { Q_UNUSED(callback) }
};

} // namespace quillmar::platform
