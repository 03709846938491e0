#include "core/Foundation/DebuggingSupport.h"

#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/ServiceKeys.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

DebuggingSupport::DebuggingSupport(std::shared_ptr<platform::SettingsStore> standardStore)
    : m_logNetworkRequest(standardStore, { DebugSettigStorageKey::logNetworkRequest, false })
    , m_logNetworkResponse(standardStore, { DebugSettigStorageKey::logNetworkResponse, false })
    , m_logFobPacket(standardStore, { DebugSettigStorageKey::logFobPacket, false })
    , m_logWebSocket(standardStore, { DebugSettigStorageKey::logWebSocket, false })
    , m_useStagingEnv(std::move(standardStore), { DebugSettigStorageKey::useStagingEnv, false })
{
}

std::shared_ptr<DebuggingSupport> DebuggingSupport::shared()
{
    return ServiceContainer::shared().resolve(ServiceKeys::debuggingSupport);
}

void DebuggingSupport::logNetworkRequest(const QString&, const QByteArray&) const { }

void DebuggingSupport::logNetworkResponse(const QString&, const QByteArray&) const { }

void DebuggingSupport::logWebSocket(const QString&, const QString&) const { }

void DebuggingSupport::logWebSocket(const QString&, const QByteArray&) const { }

} // namespace quillmar
