#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "app/MainWindow/ItemDetailViewModel.h"
#include "app/MainWindow/ui/ItemDetailRemoveConfirmation.h"
#include "app/Sharing/SharingServices.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordScreens/ui/PasswordDetailView.h"
#include "core/PasswordScreens/ui/PasswordFormServices.h"
#include "core/Vault/VaultUser.h"

class QVBoxLayout;

namespace quillmar {

class Clock;
class LoadingButton;
class NotificationCenter;
class User;
class VaultObject;

// The main window's detail of one item: the item's detail with the favourite star and, for an item
// the user may share, the "Shared with" section; the edit and share sheets, the PIN prompt and the
// delete (or remove-share) confirmation, each opened by its model after the item's gate. The item's
// users are reloaded each time the pane is shown. Made for one item object: the window makes a new
// pane when it shows another item, or another object for the same item after a full reload.
class ItemDetailPane : public QWidget {
    Q_OBJECT

public:
    using SheetFactory = std::function<QWidget*(std::shared_ptr<User>, std::shared_ptr<VaultObject>)>;

    struct Services {
        ItemDetailViewModel::Services model;
        PasswordDetailView::Services detail;
        // The contents of the edit and share sheets; the application's screens when empty.
        SheetFactory makeEditSheet;
        SheetFactory makeShareSheet;
        // What the application's edit sheet takes.
        PasswordFormServices forms;
        // What the share sheet and the "Shared with" rows send through.
        SharingServices sharing;
    };

    // `passwordDeleted` runs after the item was deleted or its share removed.
    ItemDetailPane(std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services,
        std::function<void()> passwordDeleted = {}, QWidget* parent = nullptr);
    ~ItemDetailPane() override;

    // Whether this pane stands for `object` (the very object, not just its id).
    bool shows(const std::shared_ptr<VaultObject>& object) const { return object == m_vaultObject; }

    ItemDetailViewModel& viewModel() const { return *m_model; }
    PasswordDetailView* detailView() const { return m_detail; }
    LoadingButton* favoriteButton() const { return m_favorite; }
    // Null for an item the user may not share.
    QWidget* sharedWithSection() const { return m_sharedWith; }
    ItemDetailRemoveConfirmation* confirmation() const { return m_confirmation; }
    SheetHost* sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    NotificationCenter& notifications() const;
    Clock& clock() const;
    void refreshFavorite();
    void refreshSharedWith();
    void openSheet(bool open, const SheetFactory& factory, bool editing);
    void openConfirmation(bool open);
    void remove();

    std::shared_ptr<VaultObject> m_vaultObject;
    std::shared_ptr<User> m_user;
    Services m_services;
    std::function<void()> m_passwordDeleted;
    ItemDetailViewModel* m_model;
    LoadingButton* m_favorite;
    QWidget* m_sharedWith = nullptr;
    QWidget* m_sharedRows = nullptr;
    // The users its rows show; none before the first rows are made.
    std::optional<QList<VaultUser>> m_shownUsers;
    PasswordDetailView* m_detail;
    QPointer<ItemDetailRemoveConfirmation> m_confirmation;
    QPointer<SheetHost> m_sheet;
};

} // namespace quillmar
