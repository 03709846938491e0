#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/Settings/StoredSetting.h"

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

// Developer switches, kept in the standard suite under the keys of `DebugSettigStorageKey`, and the
// logging hooks for traffic passing through the application. The hooks are deliberately inert: they
// return at once and write nothing whatever the switches say, so no request body, key packet or
// browser message can reach the log through them. The switches only carry state between the debug
// screen and the suite; nothing changes its behaviour on them.
class DebuggingSupport {
public:
    explicit DebuggingSupport(std::shared_ptr<platform::SettingsStore> standardStore);

    // The one instance, from the service container.
    static std::shared_ptr<DebuggingSupport> shared();

    bool useStagingEnv() const { return m_useStagingEnv.value(); }
    // Two-way binding for the debug screen.
    platform::StoredSetting<bool> useStagingEnvBinding() const { return m_useStagingEnv; }

    void logNetworkRequest(const QString& path, const QByteArray& json) const;
    void logNetworkResponse(const QString& path, const QByteArray& json) const;
    void logWebSocket(const QString& title, const QString& message) const;
    void logWebSocket(const QString& title, const QByteArray& json) const;
    // Takes a fob or the manufacturer data of a fob advertisement.
    template <typename FobPacket> void logFobPacket(const FobPacket&) const { }

private:
    platform::StoredSetting<bool> m_logNetworkRequest;
    platform::StoredSetting<bool> m_logNetworkResponse;
    platform::StoredSetting<bool> m_logFobPacket;
    platform::StoredSetting<bool> m_logWebSocket;
    platform::StoredSetting<bool> m_useStagingEnv;
};

} // namespace quillmar
