#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

namespace quillmar {

class CachedKeyStore;
class FaviconLoader;
class LocalLockId;
class SerialNumberStore;
class UserStore;

namespace platform {
class SettingsStore;
}

// The developer controls behind the debug settings: the logging switches (standard suite, written at
// once) and the resets of stored state. A destructive reset is only armed (`confirm...`: the dialog's
// question, button and pending action, replacing any earlier one); the screen runs the pending
// action when the user confirms. Main thread only.
class DebugSettingsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showConfirmationDialog READ showConfirmationDialog WRITE setShowConfirmationDialog NOTIFY
            showConfirmationDialogChanged)
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogButtonLabel READ dialogButtonLabel NOTIFY dialogChanged)
    Q_PROPERTY(bool isAlertShown READ isAlertShown WRITE setIsAlertShown NOTIFY isAlertShownChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY isAlertShownChanged)

public:
    struct Services {
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<LocalLockId> localLockId;
        std::shared_ptr<SerialNumberStore> serialNumberStore;
        std::shared_ptr<CachedKeyStore> cachedKeyStore;
        // None when no icon cache is kept.
        std::shared_ptr<FaviconLoader> faviconLoader;
    };

    explicit DebugSettingsViewModel(Services services, QObject* parent = nullptr);

    const Services& services() const { return m_services; }

    bool logNetworkRequest() const;
    void setLogNetworkRequest(bool on);
    bool logNetworkResponse() const;
    void setLogNetworkResponse(bool on);
    bool logVaultObject() const;
    void setLogVaultObject(bool on);
    bool logFobPacket() const;
    void setLogFobPacket(bool on);
    bool logWebSocket() const;
    void setLogWebSocket(bool on);
    bool useStagingEnv() const;
    void setUseStagingEnv(bool on);

    bool showConfirmationDialog() const { return m_showConfirmationDialog; }
    void setShowConfirmationDialog(bool show);
    const QString& dialogMessage() const { return m_dialogMessage; }
    const QString& dialogButtonLabel() const { return m_dialogButtonLabel; }
    const std::function<void()>& dialogAction() const { return m_dialogAction; }
    bool isAlertShown() const { return m_isAlertShown; }
    void setIsAlertShown(bool shown);
    const QString& alertTitle() const { return m_alertTitle; }

    // Arming.
    void confirmResetLocalLockId();
    void confirmResetUserPrompts();
    void confirmRedoMigration();
    void confirmResetAll();
    void confirmDeleteSerialNumbers();
    void confirmDeleteCachedKeyData();

    // Immediate, each ending in its alert.
    void deleteWebsiteIconCache();
    void invalidateVaultSessions();

    // The pending actions.
    void resetUserPrompts();
    void redoMigration();
    void resetAll();

    // "No item", or "<n> items" for any other count.
    static QString countText(int count);

Q_SIGNALS:
    void showConfirmationDialogChanged(bool show);
    void dialogChanged();
    void isAlertShownChanged(bool shown);

private:
    void arm(QString message, QString buttonLabel, std::function<void()> action);
    void showAlert(QString title);

    Services m_services;
    bool m_showConfirmationDialog = false;
    QString m_dialogMessage;
    QString m_dialogButtonLabel;
    bool m_isAlertShown = false;
    QString m_alertTitle;
    std::function<void()> m_dialogAction = [] {};
};

} // namespace quillmar
