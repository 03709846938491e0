#pragma once

#include <QObject>

namespace quillmar::platform {

// The software-update service: it may check for a new version now or not. Its flag can change on
// any thread; listeners that touch widgets connect with a receiver on the main thread.
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the service's own work (scheduled checks); called once, at start-up.
    virtual void start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Asks for a check now; ignored while `canCheckForUpdates()` is false.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};

} // namespace quillmar::platform
