#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace quillmar {

class AutolockMonitorProtocol;
class DeviceUnlockProtocol;
class LockOnWalkAwayProtocol;
class UserStore;
class WebSocketManagerProtocol;

namespace platform {
class LoginItem;
class SettingsStore;
class Updater;
} // namespace platform

// The application object: it holds the user store and the long-lived services that work without a
// window (screen unlock, walk-away lock, the two browser bridges, the auto-lock monitor), which the
// composition root makes in that order before it; then it starts the updater, writes the login item
// once, and configures the report service last. It also owns the little state the windows and menus
// share: the import/export flags and whether the previous version was cleaned up.
class QuillmarApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showImporter READ showImporter WRITE setShowImporter NOTIFY showImporterChanged)
    Q_PROPERTY(bool showExporter READ showExporter WRITE setShowExporter NOTIFY showExporterChanged)
    Q_PROPERTY(bool oldAppUninstalled READ oldAppUninstalled NOTIFY oldAppUninstalledChanged)

public:
    // The composition root's services; making each long-lived service starts it.
    struct Services {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<DeviceUnlockProtocol> deviceUnlock;
        std::shared_ptr<LockOnWalkAwayProtocol> lockOnWalkAway;
        std::shared_ptr<WebSocketManagerProtocol> websocketManager;
        std::shared_ptr<WebSocketManagerProtocol> legacyWebsocketManager;
        std::shared_ptr<AutolockMonitorProtocol> autolockMonitor;
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        std::shared_ptr<platform::SettingsStore> userDefaults;
    };

    // `configureReports`: sets up the usage- and crash-report service; called once, last.
    QuillmarApp(Services services, platform::Updater& updater, platform::LoginItem& loginItem,
        std::function<void()> configureReports, QObject* parent = nullptr);
    ~QuillmarApp() override;

    UserStore& userStore() const { return *m_services.userStore; }
    platform::Updater& updater() const { return m_updater; }

    bool showImporter() const { return m_showImporter; }
    void setShowImporter(bool show);
    bool showExporter() const { return m_showExporter; }
    void setShowExporter(bool show);
    bool oldAppUninstalled() const;

    // Writes the login item unless "setupLoginItem" says it was attempted. The flag is set after the
    // attempt whether or not it succeeded: a failure is silent and final.
    void registerLoginItemOnce();

Q_SIGNALS:
    void showImporterChanged(bool show);
    void showExporterChanged(bool show);
    void oldAppUninstalledChanged(bool uninstalled);

private:
    // Holds the long-lived services for as long as the application runs.
    Services m_services;
    bool m_showImporter = false;
    bool m_showExporter = false;
    platform::Updater& m_updater;
    platform::LoginItem& m_loginItem;
};

} // namespace quillmar
