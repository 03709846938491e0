#include "app/Shell/QuillmarApp.h"

#include "app/Proximity/AutolockMonitorProtocol.h"
#include "app/Proximity/DeviceUnlockProtocol.h"
#include "app/Proximity/LockOnWalkAwayProtocol.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/WebSocketManagerProtocol.h"
#include "core/Account/UserStore.h"
#include "platform/LoginItem/LoginItem.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/Updater/Updater.h"

namespace quillmar {

QuillmarApp::QuillmarApp(Services services, platform::Updater& updater, platform::LoginItem& loginItem,
    std::function<void()> configureReports, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_updater(updater)
    , m_loginItem(loginItem)
{
    platform::connectSetting(*m_services.standardDefaults, ShellSettings::oldAppUninstalled, this,
        [this](bool uninstalled) { Q_EMIT oldAppUninstalledChanged(uninstalled); });
    m_updater.start();
    registerLoginItemOnce();
    if (configureReports) {
        configureReports();
    }
}

QuillmarApp::~QuillmarApp() = default;

void QuillmarApp::setShowImporter(bool show)
{
    if (m_showImporter != show) {
        m_showImporter = show;
        Q_EMIT showImporterChanged(show);
    }
}

void QuillmarApp::setShowExporter(bool show)
{
    if (m_showExporter != show) {
        m_showExporter = show;
        Q_EMIT showExporterChanged(show);
    }
}

bool QuillmarApp::oldAppUninstalled() const
{
    return m_services.standardDefaults->value(ShellSettings::oldAppUninstalled);
}

void QuillmarApp::registerLoginItemOnce()
{
    if (!m_services.userDefaults || m_services.userDefaults->value(ShellSettings::setupLoginItem)) {
        return;
    }
    try {
        m_loginItem.registerItem();
    } catch (const std::exception&) {
        // One attempt per settings suite: a failure is dropped, unlogged, and not tried again, so a
        // login item the session will not take is not pressed on it at every start.
    }
    m_services.userDefaults->setValue(ShellSettings::setupLoginItem, true);
}

} // namespace quillmar
