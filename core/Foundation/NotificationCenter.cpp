#include "core/Foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include "base/QMLogger.h"

namespace quillmar {

ObservationToken::ObservationToken(ObservationToken&& other) noexcept
    : m_center(std::move(other.m_center))
    , m_id(std::exchange(other.m_id, 0))
{
}

ObservationToken& ObservationToken::operator=(ObservationToken&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_center = std::move(other.m_center);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ObservationToken::cancel()
{
    if (m_center && m_id != 0) {
        m_center->remove(m_id);
    }
    m_center.clear();
    m_id = 0;
}

bool ObservationToken::isActive() const
{
    return m_center && m_id != 0 && m_center->contains(m_id);
}

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent)
{
    if (!parent && QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread()) {
        moveToThread(QCoreApplication::instance()->thread());
    }
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

QList<quint64> NotificationCenter::observerIds(const QString& name, const QObject* object) const
{
    QList<quint64> ids;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_observers.cbegin(); it != m_observers.cend(); ++it) {
        const Observer& observer = it.value();
        if (observer.name == name && (!observer.hasSender || observer.sender == object)) {
            ids.append(it.key());
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    const QList<quint64> ids = observerIds(name, object);
    if (ids.isEmpty()) {
        return;
    }
    Notification notification { name, QPointer<QObject>(object), userInfo };
    QMetaObject::invokeMethod(
        this, [this, notification, ids] { deliver(notification, ids); }, Qt::QueuedConnection);
}

void NotificationCenter::postOwned(const QString& name, std::unique_ptr<QObject> object, const QVariantMap& userInfo)
{
    const QList<quint64> ids = observerIds(name, object.get());
    if (ids.isEmpty()) {
        return;
    }
    // Not parented and not `deleteLater()`: a flush of deferred deletions between the post and its
    // delivery would otherwise hand every observer a null object.
    std::shared_ptr<QObject> owned(std::move(object));
    Notification notification { name, QPointer<QObject>(owned.get()), userInfo };
    QMetaObject::invokeMethod(
        this, [this, notification, ids, owned] { deliver(notification, ids); }, Qt::QueuedConnection);
}

ObservationToken NotificationCenter::observe(const QString& name, QObject* context, Handler handler, QObject* sender)
{
    QMutexLocker lock(&m_mutex);
    const quint64 id = m_nextId++;
    m_observers.insert(id,
        Observer { name, QPointer<QObject>(context), context != nullptr, QPointer<QObject>(sender), sender != nullptr,
            std::make_shared<Handler>(std::move(handler)) });
    return ObservationToken(QPointer<NotificationCenter>(this), id);
}

void NotificationCenter::remove(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    m_observers.remove(id);
}

bool NotificationCenter::contains(quint64 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_observers.contains(id);
}

void NotificationCenter::deliver(const Notification& notification, const QList<quint64>& ids)
{
    for (const quint64 id : ids) {
        std::shared_ptr<Handler> handler;
        {
            QMutexLocker lock(&m_mutex);
            const auto it = m_observers.constFind(id);
            // Ended since the post, or its context is gone.
            if (it == m_observers.cend() || (it->hasContext && !it->context)) {
                continue;
            }
            handler = it->handler;
        }
        // Observers run from the event loop, which no exception may reach.
        try {
            (*handler)(notification);
        } catch (const std::exception& error) {
            QMLogger::generic().error(u"Observer of %{public}s failed: %@", { notification.name, LogArgument(error) });
        }
    }
}

} // namespace quillmar
