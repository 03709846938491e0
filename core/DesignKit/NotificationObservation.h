#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "core/DesignKit/SubscriptionStore.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

// Observing the application-wide notifications from models and screens. Every callback runs on the
// main thread, after the posting call has returned, whichever thread posted.
namespace NotificationObservation {

// Calls `callback` for each notification named `name` from `sender` (any sender when null) while
// the observation is in `store` and `context` exists.
void addObserver(NotificationCenter& center, const QString& name, QObject* sender, SubscriptionStore& store,
    QObject* context, std::function<void(const Notification&)> callback);

// The same, with the notification's object as a `T`: notifications whose object is absent or of
// another type call nothing.
template <typename T>
void addObserver(NotificationCenter& center, const QString& name, QObject* sender, SubscriptionStore& store,
    QObject* context, std::function<void(T*)> callback)
{
    addObserver(center, name, sender, store, context, [callback = std::move(callback)](const Notification& note) {
        if (T* object = qobject_cast<T*>(note.object.data())) {
            callback(object);
        }
    });
}

// A screen's observation, living exactly as long as `view`.
void onReceive(
    NotificationCenter& center, const QString& name, QObject* view, std::function<void(const Notification&)> action);

template <typename T>
void onReceive(NotificationCenter& center, const QString& name, QObject* view, std::function<void(T*)> action)
{
    onReceive(center, name, view, [action = std::move(action)](const Notification& note) {
        if (T* object = qobject_cast<T*>(note.object.data())) {
            action(object);
        }
    });
}

} // namespace NotificationObservation

} // namespace quillmar
