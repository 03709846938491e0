#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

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

    // The debug screen writes the switch straight to the standard suite; a view bound to this object
    // writes it through `setUseStagingEnv`, to the same key.
    bool useStagingEnv() const;
    void setUseStagingEnv(bool on) const;

    void logNetworkRequest(const QString& path, const QByteArray& json) const;
    void logNetworkResponse(const QString& path, const QByteArray& json) const;
    void logWebSocket(const QString& title, const QString& message) const;
    void logWebSocket(const QString& title, const QByteArray& json) const;
    // Takes a fob or the manufacturer data of a fob advertisement.
    template <typename FobPacket> void logFobPacket(const FobPacket&) const { }

private:
    std::shared_ptr<platform::SettingsStore> m_standardStore;
};

} // namespace quillmar
