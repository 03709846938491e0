#include "app/Settings/DebugSettingsViewModel.h"

#include "app/Shell/MigrationAssistant.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserPrompt.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace debugsettings_detail {

QCoro::Task<> invalidate(std::shared_ptr<VaultSessionManager> manager)
{
    try {
        auto invalidating = manager->invalidateSession();
        co_await invalidating;
    } catch (const std::exception&) {
        // A session that could not be invalidated is left as it is.
    }
}

} // namespace debugsettings_detail

using namespace DebugSettigStorageKey;

DebugSettingsViewModel::DebugSettingsViewModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

bool DebugSettingsViewModel::logNetworkRequest() const
{
    return m_services.standardDefaults->value(DebugSettigStorageKey::logNetworkRequest);
}
void DebugSettingsViewModel::setLogNetworkRequest(bool on)
{
    m_services.standardDefaults->setValue(DebugSettigStorageKey::logNetworkRequest, on);
}
bool DebugSettingsViewModel::logNetworkResponse() const
{
    return m_services.standardDefaults->value(DebugSettigStorageKey::logNetworkResponse);
}
void DebugSettingsViewModel::setLogNetworkResponse(bool on)
{
    m_services.standardDefaults->setValue(DebugSettigStorageKey::logNetworkResponse, on);
}
bool DebugSettingsViewModel::logVaultObject() const
{
    return m_services.standardDefaults->value(DebugSettigStorageKey::logVaultObject);
}
void DebugSettingsViewModel::setLogVaultObject(bool on)
{
    m_services.standardDefaults->setValue(DebugSettigStorageKey::logVaultObject, on);
}
bool DebugSettingsViewModel::logFobPacket() const
{
    return m_services.standardDefaults->value(DebugSettigStorageKey::logFobPacket);
}
void DebugSettingsViewModel::setLogFobPacket(bool on)
{
    m_services.standardDefaults->setValue(DebugSettigStorageKey::logFobPacket, on);
}
bool DebugSettingsViewModel::logWebSocket() const
{
    return m_services.standardDefaults->value(DebugSettigStorageKey::logWebSocket);
}
void DebugSettingsViewModel::setLogWebSocket(bool on)
{
    m_services.standardDefaults->setValue(DebugSettigStorageKey::logWebSocket, on);
}
bool DebugSettingsViewModel::useStagingEnv() const
{
    return m_services.standardDefaults->value(DebugSettigStorageKey::useStagingEnv);
}
void DebugSettingsViewModel::setUseStagingEnv(bool on)
{
    m_services.standardDefaults->setValue(DebugSettigStorageKey::useStagingEnv, on);
}

void DebugSettingsViewModel::setShowConfirmationDialog(bool show)
{
    if (m_showConfirmationDialog != show) {
        m_showConfirmationDialog = show;
        Q_EMIT showConfirmationDialogChanged(show);
    }
}

void DebugSettingsViewModel::setIsAlertShown(bool shown)
{
    if (m_isAlertShown != shown) {
        m_isAlertShown = shown;
        Q_EMIT isAlertShownChanged(shown);
    }
}

void DebugSettingsViewModel::arm(QString message, QString buttonLabel, std::function<void()> action)
{
    m_dialogAction = std::move(action);
    m_dialogMessage = std::move(message);
    m_dialogButtonLabel = std::move(buttonLabel);
    Q_EMIT dialogChanged();
    // Raised again even when it was up, so that the screen shows the new question.
    m_showConfirmationDialog = false;
    setShowConfirmationDialog(true);
}

void DebugSettingsViewModel::showAlert(QString title)
{
    m_alertTitle = std::move(title);
    m_isAlertShown = false;
    setIsAlertShown(true);
}

void DebugSettingsViewModel::confirmResetLocalLockId()
{
    arm(tr("Are you sure you want to reset Local Lock id?"), tr("Reset"),
        [localLockId = m_services.localLockId] { localLockId->reset(); });
}

void DebugSettingsViewModel::confirmResetUserPrompts()
{
    arm(tr("Are you sure you want to reset all user prompts?"), tr("Reset"), [this] { resetUserPrompts(); });
}

void DebugSettingsViewModel::confirmRedoMigration()
{
    arm(tr("Are you sure you want to redo migration from the old app?"), tr("Redo Migration"),
        [this] { redoMigration(); });
}

void DebugSettingsViewModel::confirmResetAll()
{
    arm(tr("Are you sure you want to reset all settings and clear all cached data?"), tr("Reset"),
        [this] { resetAll(); });
}

void DebugSettingsViewModel::confirmDeleteSerialNumbers()
{
    arm(tr("Are you sure you want to delete all cached serial numbers?"), tr("Delete"),
        [store = m_services.serialNumberStore] { store->deleteAllSerialNumbers(); });
}

void DebugSettingsViewModel::confirmDeleteCachedKeyData()
{
    arm(tr("Are you sure you want to delete all cached key data?"), tr("Delete"),
        [store = m_services.cachedKeyStore] { store->deleteAllItems(); });
}

void DebugSettingsViewModel::resetUserPrompts()
{
    UserPrompt(m_services.standardDefaults).resetAllPrompts();
}

void DebugSettingsViewModel::redoMigration()
{
    m_services.userStore->logoutAll();
    MigrationAssistant::Services migration;
    migration.standardDefaults = m_services.standardDefaults;
    MigrationAssistant(std::move(migration)).setMigrated(false);
}

void DebugSettingsViewModel::resetAll()
{
    // The staging switch stays: it is not a log switch.
    setLogNetworkRequest(false);
    setLogNetworkResponse(false);
    setLogVaultObject(false);
    setLogFobPacket(false);
    setLogWebSocket(false);
    resetUserPrompts();
    m_services.localLockId->reset();
    m_services.userStore->logoutAll();
    m_services.cachedKeyStore->deleteAllItems();
    m_services.serialNumberStore->deleteAllSerialNumbers();
    MigrationAssistant::Services migration;
    migration.standardDefaults = m_services.standardDefaults;
    MigrationAssistant(std::move(migration)).setMigrated(false);
}

void DebugSettingsViewModel::deleteWebsiteIconCache()
{
    if (m_services.faviconLoader) {
        m_services.faviconLoader->deleteAllLocalCache();
    }
    showAlert(tr("Website icon cache is deleted"));
}

void DebugSettingsViewModel::invalidateVaultSessions()
{
    for (const std::shared_ptr<User>& user : m_services.userStore->users()) {
        if (auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager())) {
            runDetached(debugsettings_detail::invalidate(std::move(manager)), QMLogger::generic(),
                QStringLiteral("Invalidating a vault session"));
        }
    }
    showAlert(tr("Vault session invalidated"));
}

QString DebugSettingsViewModel::countText(int count)
{
    return count == 0 ? tr("No item") : tr("%1 items").arg(count);
}

} // namespace quillmar
