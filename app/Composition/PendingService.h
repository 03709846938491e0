#pragma once

#include <QString>

#include "app/Shell/AutolockMonitorProtocol.h"
#include "app/Shell/DeviceUnlockProtocol.h"
#include "app/Shell/FobCentralManagerProtocol.h"
#include "app/Shell/KeyAuthCentralManagerProtocol.h"
#include "app/Shell/KeyAuthPeripheralManagerProtocol.h"
#include "app/Shell/LockOnWalkAwayProtocol.h"
#include "app/Shell/VaultStateManagerProtocol.h"
#include "app/Shell/WebSocketManagerProtocol.h"

namespace quillmar {

// Stands in for a long-lived service whose subsystem is not built yet: made under its registration's
// key, it logs once that the service is missing and does nothing else, so the start-up order and the
// on-demand managers already run as they will. Each subsystem replaces its registration's builder.
class PendingService : public DeviceUnlockProtocol,
                       public LockOnWalkAwayProtocol,
                       public AutolockMonitorProtocol,
                       public WebSocketManagerProtocol,
                       public VaultStateManagerProtocol,
                       public FobCentralManagerProtocol,
                       public KeyAuthPeripheralManagerProtocol,
                       public KeyAuthCentralManagerProtocol {
public:
    explicit PendingService(QString key);

    QString key() const { return m_key; }

    void didRemoveFob(const std::shared_ptr<Fob>& fob) override;
    bool isAllKeyDisabled() const override { return m_allKeyDisabled; }
    void setAllKeyDisabled(bool disabled) override { m_allKeyDisabled = disabled; }
    bool isQuillmarGoDisabled() const override { return false; }
    void deleteLock(const std::shared_ptr<Lock>& lock) override;
    QCoro::Task<> addKey(std::shared_ptr<QuillmarGo> key) override;
    void deleteKey(const std::shared_ptr<QuillmarGo>& key) override;

private:
    QString m_key;
    bool m_allKeyDisabled = false;
};

} // namespace quillmar
