#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/Foundation/Notification.h"

namespace quillmar {

class NotificationCenter;

// Keeps one observation alive: it ends when the token is reset, destroyed or `cancel()`ed. A
// notification already on its way when the observation ends is not delivered.
class ObservationToken {
public:
    ObservationToken() = default;
    ~ObservationToken() { cancel(); }
    ObservationToken(ObservationToken&& other) noexcept;
    ObservationToken& operator=(ObservationToken&& other) noexcept;
    ObservationToken(const ObservationToken&) = delete;
    ObservationToken& operator=(const ObservationToken&) = delete;

    void cancel();
    bool isActive() const;

private:
    friend class NotificationCenter;
    ObservationToken(QPointer<NotificationCenter> center, quint64 id)
        : m_center(std::move(center))
        , m_id(id)
    {
    }

    QPointer<NotificationCenter> m_center;
    quint64 m_id = 0;
};

// Application-wide notifications by name. Anyone may post from any thread; observers always run on
// the main thread, and only after the posting call has returned (delivery is queued), so a model
// that posts in the middle of a change never re-enters its observers.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const Notification&)>;

    // A centre belongs to the main thread, wherever it is made.
    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    // The process's centre, made on first use.
    static NotificationCenter& defaultCenter();

    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});
    // Posts a notification whose object exists only to carry it (a boxed id or answer): the centre
    // deletes the object once every observer has run, never before, however the event loop runs.
    void postOwned(const QString& name, std::unique_ptr<QObject> object, const QVariantMap& userInfo = {});

    // Calls `handler` for every notification named `name` (from `sender` only, when one is given)
    // while the token lives and `context` exists.
    [[nodiscard]] ObservationToken observe(
        const QString& name, QObject* context, Handler handler, QObject* sender = nullptr);

private:
    friend class ObservationToken;

    struct Observer {
        QString name;
        QPointer<QObject> context;
        bool hasContext = false;
        QPointer<QObject> sender;
        bool hasSender = false;
        std::shared_ptr<Handler> handler;
    };

    void remove(quint64 id);
    bool contains(quint64 id) const;
    QList<quint64> observerIds(const QString& name, const QObject* object) const;
    void deliver(const Notification& notification, const QList<quint64>& ids);

    mutable QMutex m_mutex;
    QHash<quint64, Observer> m_observers;
    quint64 m_nextId = 1;
};

} // namespace quillmar
