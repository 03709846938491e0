#include "core/KeyDevices/KeyChanges.h"

#include <QObject>

#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar::KeyChanges {

void onKeyChanged(const Key& key, QObject* context, const std::function<void()>& changed)
{
    auto* source = const_cast<Key*>(&key);
    for (auto signal : { &Key::nameChanged, &Key::isFrozenChanged, &Key::inRangeChanged, &Key::peripheralChanged }) {
        QObject::connect(source, signal, context, changed);
    }
    // A reading changes the phone's status text ("Connected" while in range) only through its range.
    if (auto* fob = qobject_cast<Fob*>(source)) {
        QObject::connect(fob, &Fob::stateChanged, context, changed);
        QObject::connect(fob, &Fob::batteryStatusChanged, context, changed);
    } else if (auto* phone = qobject_cast<QuillmarGo*>(source)) {
        QObject::connect(phone, &QuillmarGo::stateChanged, context, changed);
        QObject::connect(phone, &QuillmarGo::isEnabledChanged, context, changed);
    }
}

void onLockChanged(const Lock& lock, QObject* context, const std::function<void()>& changed)
{
    auto* source = const_cast<Lock*>(&lock);
    for (auto signal : { &Lock::nameChanged, &Lock::isEnabledChanged, &Lock::stateChanged, &Lock::centralChanged }) {
        QObject::connect(source, signal, context, changed);
    }
}

} // namespace quillmar::KeyChanges
