#pragma once

#include <QObject>

#include "app/KeysScreens/KeysScreensServices.h"
#include "core/DesignKit/SubscriptionStore.h"

namespace quillmar {

// The "Enable All Keys" switch: on while every phone key may open this computer. It reads the
// peripheral's flag when made and whenever the flag changes elsewhere ("allKeysEnabled"), and writes
// it on every change while some user has a lock; without a lock the value stays here and the
// peripheral is never made.
class LockControlToggleViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isKeyEnabled READ isKeyEnabled WRITE setIsKeyEnabled NOTIFY isKeyEnabledChanged)

public:
    explicit LockControlToggleViewModel(KeysScreensServices services, QObject* parent = nullptr);

    bool isKeyEnabled() const { return m_isKeyEnabled; }
    void setIsKeyEnabled(bool enabled);
    // Away from every safe region, while some user has a lock.
    bool isOutsideSafeLocations() const { return m_services.outsideSafeRegions(); }

Q_SIGNALS:
    void isKeyEnabledChanged(bool enabled);
    // The geofence's regions changed: a redraw may show otherwise.
    void changed();

private:
    void readFlag();

    KeysScreensServices m_services;
    SubscriptionStore m_notifications;
    bool m_isKeyEnabled = true;
};

} // namespace quillmar
