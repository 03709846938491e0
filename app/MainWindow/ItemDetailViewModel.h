#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "core/Account/TwoFactorChecker.h"
#include "core/DesignKit/SubscriptionStore.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class NetworkingClient;
class User;
class VaultObject;
class VaultSessionManager;

// Behind the main window's detail of one item: what the signed-in user may do with that item from
// the pane, the Edit menu and the toolbar. Marks or unmarks it as a favourite (one save at a time),
// reloads who else can see it, and, behind the item's two-factor gate, asks for the edit sheet, the
// share sheet or the delete confirmation, then deletes the item or, for an item shared with the user,
// removes that share. Commands posted for another item never reach it. Main thread only.
class ItemDetailViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sharingPassword READ sharingPassword WRITE setSharingPassword NOTIFY sharingPasswordChanged)
    Q_PROPERTY(bool editingPassword READ editingPassword WRITE setEditingPassword NOTIFY editingPasswordChanged)
    Q_PROPERTY(bool removingPassword READ removingPassword WRITE setRemovingPassword NOTIFY removingPasswordChanged)
    Q_PROPERTY(bool isTogglingFavorite READ isTogglingFavorite NOTIFY isTogglingFavoriteChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)

public:
    struct Services {
        // The centre the commands and the session's notifications arrive on; the default one when none.
        NotificationCenter* notifications = nullptr;
        std::shared_ptr<platform::SettingsStore> settings;
        TwoFactorChecker::BiometricFactory makeBiometric;
        // Sends the deletion report to the event log.
        std::shared_ptr<NetworkingClient> eventClient;
    };

    ItemDetailViewModel(std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services,
        QObject* parent = nullptr);
    ~ItemDetailViewModel() override;

    // The delete confirmation: "Remove Share" for an item shared with the user, else "Delete
    // Password" (also its destructive button), and its message.
    static QString removeTitle(const VaultObject& object);
    static QString removeMessage(const VaultObject& object);

    const std::shared_ptr<VaultObject>& vaultObject() const { return m_vaultObject; }
    const std::shared_ptr<User>& user() const { return m_user; }
    // The gate of edit, share and delete: the view that shows the item answers its PIN requests.
    TwoFactorChecker& twoFactor() const { return *m_twoFactor; }

    // The three screen flags: raised here after the gate, lowered by the pane when its sheet or
    // confirmation closes.
    bool sharingPassword() const { return m_sharingPassword; }
    void setSharingPassword(bool sharing);
    bool editingPassword() const { return m_editingPassword; }
    void setEditingPassword(bool editing);
    bool removingPassword() const { return m_removingPassword; }
    void setRemovingPassword(bool removing);
    bool isTogglingFavorite() const { return m_isTogglingFavorite; }
    bool isDeleting() const { return m_isDeleting; }

    // Flips the mark at once and saves it; while a save runs, further toggles are ignored. A failed
    // save restores the mark from before it, logs the failure and shows it as an error banner.
    void toggleFavorite();
    // Runs `callback` once the item's two-factor gate lets it through (at once when unprotected).
    void requireTwoFactorPin(std::function<void()> callback);
    // Reloads the item's users; a failure is only logged and the users stay as they were.
    QCoro::Task<> getVaultUsers();
    // Removes the share for an item shared with the user, else deletes the item; the failure is
    // thrown. A call while one runs does nothing.
    QCoro::Task<> deletePassword();
    QCoro::Task<> removeSharePassword();
    QCoro::Task<> deleteVaultObject();

Q_SIGNALS:
    void sharingPasswordChanged(bool sharing);
    void editingPasswordChanged(bool editing);
    void removingPasswordChanged(bool removing);
    void isTogglingFavoriteChanged(bool toggling);
    void isDeletingChanged(bool deleting);

private:
    void observeCommands();
    void vaultObjectUsersUpdated(const QVariantMap& userInfo);
    void setTogglingFavorite(bool toggling);
    void setDeleting(bool deleting);
    std::shared_ptr<VaultSessionManager> sessionManager() const;
    static QCoro::Task<> saveFavorite(QPointer<ItemDetailViewModel> self, std::shared_ptr<VaultObject> object,
        std::shared_ptr<VaultSessionManager> manager, bool markBefore);

    std::shared_ptr<VaultObject> m_vaultObject;
    std::shared_ptr<User> m_user;
    Services m_services;
    TwoFactorChecker* m_twoFactor;
    bool m_sharingPassword = false;
    bool m_editingPassword = false;
    bool m_removingPassword = false;
    bool m_isTogglingFavorite = false;
    bool m_isDeleting = false;
    SubscriptionStore m_notifications;
};

} // namespace quillmar
