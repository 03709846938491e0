#pragma once

#include <QObject>

namespace quillmar {

namespace platform {
class Updater;
}

// Mirrors whether the updater may check now, for the "Check for Updates…" menu item: the current
// value at once, then every change, always delivered on this object's (the main) thread.
class CheckForUpdatesViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    explicit CheckForUpdatesViewModel(platform::Updater& updater, QObject* parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheck; }
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void receive(bool canCheck);

    platform::Updater& m_updater;
    bool m_canCheck = false;
};

} // namespace quillmar
