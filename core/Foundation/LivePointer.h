#pragma once

#include <QObject>
#include <QPointer>

namespace quillmar {

// A guarded pointer that hands its object out only while it still is a `T`. A QPointer<T> turns null
// once the object is gone, but while the object is torn down it still hands it out as a `T` though
// only its base classes are left: a child destroyed with it (a widget in its window) that reaches it
// then calls into what no longer exists. This one reads as null from the moment the object's own
// destructor has run.
template <typename T> class LivePointer {
public:
    LivePointer() = default;
    LivePointer(T* object)
        : m_object(object)
    {
    }

    LivePointer& operator=(T* object)
    {
        m_object = object;
        return *this;
    }

    // The object as a `T`, or null once it is gone or being destroyed past its `T` part.
    T* get() const { return qobject_cast<T*>(m_object.data()); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    QPointer<QObject> m_object;
};

} // namespace quillmar
