#pragma once

#include <QString>

#include "app/Shell/AutolockMonitorProtocol.h"
#include "app/Shell/DeviceUnlockProtocol.h"
#include "app/Shell/LockOnWalkAwayProtocol.h"
#include "app/Shell/WebSocketManagerProtocol.h"

namespace quillmar {

// Stands in for a long-lived service whose subsystem is not built yet: made under its registration's
// key, it logs once that the service is missing and does nothing else, so the start-up order and the
// services already start as they will. Each subsystem replaces its registration's builder. (The key
// managers have placeholders of their own in app/Shell, made over the radio.)
class PendingService : public DeviceUnlockProtocol,
                       public LockOnWalkAwayProtocol,
                       public AutolockMonitorProtocol,
                       public WebSocketManagerProtocol {
public:
    explicit PendingService(QString key);

    QString key() const { return m_key; }

private:
    QString m_key;
};

} // namespace quillmar
