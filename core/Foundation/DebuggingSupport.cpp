#include "core/Foundation/DebuggingSupport.h"

#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

DebuggingSupport::DebuggingSupport(std::shared_ptr<platform::SettingsStore> standardStore)
    : m_standardStore(std::move(standardStore))
{
}

bool DebuggingSupport::useStagingEnv() const
{
    return m_standardStore->value(DebugSettigStorageKey::useStagingEnv);
}

void DebuggingSupport::setUseStagingEnv(bool on) const
{
    m_standardStore->setValue(DebugSettigStorageKey::useStagingEnv, on);
}

void DebuggingSupport::logNetworkRequest(const QString&, const QByteArray&) const { }

void DebuggingSupport::logNetworkResponse(const QString&, const QByteArray&) const { }

void DebuggingSupport::logWebSocket(const QString&, const QString&) const { }

void DebuggingSupport::logWebSocket(const QString&, const QByteArray&) const { }

} // namespace quillmar
