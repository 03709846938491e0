#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "app/MainWindow/MainWindowLayout.h"
#include "app/MainWindow/SidebarItem.h"
#include "core/Account/LoginResponse.h"
#include "core/DesignKit/SubscriptionStore.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/PasswordScreens/WebsiteIconSources.h"

namespace quillmar {

class CachedKeyStore;
class LocalLockId;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

// The model behind the main window's password columns for one user: the list model plus the
// sidebar selection (which narrows the list to favourites or shared items), the selected item and
// the item itself for the detail column, the website of an add request from outside, the five
// selection commands, and opening the vault again after the account password was confirmed.
//
// The selected item is looked up in the user's object store whenever its id is assigned and again
// whenever the list changes (a load, "getAllVaultObjects", "updateVaultObjects"), so the detail
// always shows the object the store holds now; each lookup is synchronous, so the latest one wins.
class MainPasswordListViewModel : public PasswordListViewModel {
    Q_OBJECT

public:
    struct Services {
        PasswordListViewModel::Services list;
        std::shared_ptr<VaultKeyService> vaultKeys;
        std::shared_ptr<VaultWebProtocol> vaultWeb;
        std::shared_ptr<CachedKeyStore> cachedKeys;
        std::shared_ptr<LocalLockId> localLockId;
        std::shared_ptr<UserStore> userStore;
        // The rows' website icons.
        WebsiteIconSources icons;
    };

    MainPasswordListViewModel(std::shared_ptr<User> user, Services services, QObject* parent = nullptr);
    ~MainPasswordListViewModel() override;

    // The entry of a password list as the sidebar makes it from a used tile of that kind.
    static SidebarItem listEntry(SidebarTileKind kind);

    const WebsiteIconSources& iconSources() const { return m_services.icons; }

    const std::optional<SidebarItem>& sidebarSelection() const { return m_sidebarSelection; }
    void setSidebarSelection(std::optional<SidebarItem> selection);
    // The selection's kind for the layout choices.
    MainWindowLayout::Selection selection() const;

    const std::optional<VaultObjectId>& selectedObjectId() const { return m_selectedObjectId; }
    // Every assignment looks the item up, the same id again included.
    void setSelectedObjectId(std::optional<VaultObjectId> id);
    const std::shared_ptr<VaultObject>& selectedObject() const { return m_selectedObject; }
    // The selected item while the list shows it; none while a search or the sidebar's list leaves it
    // out. The detail, the toolbar and the password commands act on this one; the selection itself
    // stays and comes back with the item.
    const std::shared_ptr<VaultObject>& shownObject() const { return m_shownObject; }

    const std::optional<QString>& addingPasswordURL() const { return m_addingPasswordURL; }
    void setAddingPasswordURL(std::optional<QString> url) { m_addingPasswordURL = std::move(url); }

    // The list has loaded at least one item, before any narrowing.
    bool listHasItems() const;
    bool isListColumnCollapsed() const;

    Objects vaultObjects() const override;

    // Opens the vault again with this computer's key material after `login` confirmed the account
    // password, then reloads the list. Failures reach the caller and leave the list state as it was.
    QCoro::Task<> restoreVaultAccess(LoginResponse login);

Q_SIGNALS:
    void sidebarSelectionChanged();
    void selectedObjectIdChanged();
    // The selected object is another object (or none): the detail is built anew for it.
    void selectedObjectChanged();
    void shownObjectChanged();

protected:
    bool keeps(const VaultObject& object) const override;

private:
    void observeSelectionCommands(NotificationCenter& center);
    void selectPassword(const Notification& notification);
    void selectKey(const Notification& notification);
    void lookUpSelectedObject();
    void updateShownObject();
    // The sidebar's entry when it narrows the list (favourites, shared); every other entry keeps all.
    std::optional<SidebarItem::Kind> narrowingKind() const;
    // Whether the sidebar's entry keeps `object`.
    bool sidebarKeeps(const VaultObject& object) const;

    Services m_services;
    std::optional<SidebarItem> m_sidebarSelection;
    std::optional<VaultObjectId> m_selectedObjectId;
    std::shared_ptr<VaultObject> m_selectedObject;
    std::shared_ptr<VaultObject> m_shownObject;
    std::optional<QString> m_addingPasswordURL;
    SubscriptionStore m_selectionCommands;
};

} // namespace quillmar
