#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/MainWindowLayout.h"
#include "app/KeysScreens/KeysScreensServices.h"
#include "app/MainWindow/ui/HomeView.h"
#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/Onboarding/ui/UninstallerAlert.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordScreens/ui/PasswordFormServices.h"

class QSplitter;
class QVBoxLayout;

namespace quillmar {

class AppManager;
class Clock;
class MainToolbar;
class NetworkingClient;
class SheetHost;
class SidebarView;
class User;
class VaultObject;
class WindowOpener;

namespace platform {
class SettingsStore;
}

// One signed-in user's password window, inside the application's "main" window: the sidebar, list
// and detail columns side by side in a splitter whose layout is kept under "MacSplitView", and the
// window toolbar over them. It owns the list model all of them share, chooses what the list and
// detail columns show (`MainWindowLayout`) and re-creates a column's content only when its identity
// changes (another kind, key, lock or item object). It opens the add-password, onboarding and
// clean-up sheets, and publishes the item its detail shows as the item the password commands act on.
class MainSplitView : public QWidget {
    Q_OBJECT

public:
    struct Environment {
        MainPasswordListViewModel::Services list;
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        std::shared_ptr<NetworkingClient> networkClient;
        AppManager& appManager;
        NotificationCenter& center;
        Clock& clock;
        WindowOpener* opener = nullptr;
        // Receives the item the detail shows after every change, and none when the window goes.
        std::function<void(std::shared_ptr<VaultObject>)> publishFocusedObject;
        // What the onboarding sheet's screens use, asked for when the sheet is built.
        std::function<OnboardingServices()> onboardingServices = {};
        // The detail of one item, for the detail column and the home screen's rows; `passwordDeleted`
        // runs after it was deleted. Required: it has no default, so a host that leaves it out gets a
        // missing-initializer warning, which fails the warnings-as-errors build.
        std::function<QWidget*(std::shared_ptr<VaultObject>, std::shared_ptr<User>, std::function<void()>)>
            makeItemDetail;
        // What the add-password sheet's form takes.
        PasswordFormServices forms = {};
        // What the home screen reads (its cache, icons, user store), asked for when it is built; the
        // window fills in its own centre, clock, item source and item detail.
        std::function<HomeView::Services()> homeServices = {};
        // What the key and lock screens (sidebar labels, details, the home screen's rows) take, asked
        // for when the window is built.
        std::function<KeysScreensServices()> keysScreens = {};
        // What the previous version's clean-up alert uses (its daemon client and clean-up); without
        // it the view's own suite and user store, and no daemon to find.
        std::function<UninstallerAlert::Services()> uninstaller = {};
    };

    MainSplitView(std::shared_ptr<User> user, Environment environment, QWidget* parent = nullptr);
    ~MainSplitView() override;

    MainPasswordListViewModel* model() const { return m_model; }
    MainToolbar* toolbar() const { return m_toolbar; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* sidebarColumn() const { return m_sidebarSlot; }
    SidebarView* sidebar() const { return m_sidebar; }
    QWidget* listColumn() const { return m_listSlot; }
    QWidget* detailColumn() const { return m_detailSlot; }
    QWidget* listContent() const { return m_listContent; }
    QWidget* detailContent() const { return m_detailContent; }
    SheetHost* addPasswordSheet() const { return m_addPasswordSheet; }
    SheetHost* onboardingSheet() const { return m_onboardingSheet; }
    UninstallerAlert* uninstaller() const { return m_uninstaller; }

    // Takes the toolbar out of the window and shows its title again: call before deleting the view
    // while its window stays (hiding it does the same).
    void detachFromWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DetailIdentity {
        MainWindowLayout::DetailColumn kind = MainWindowLayout::DetailColumn::emptyForm;
        QString id;
        const void* object = nullptr;

        friend bool operator==(const DetailIdentity&, const DetailIdentity&) = default;
    };

    QWidget* makeSlot(const QString& name, int minimumWidth);
    void refresh();
    void refreshList();
    void refreshDetail();
    DetailIdentity detailIdentity() const;
    QWidget* makeHome();
    QWidget* makeDetail(const DetailIdentity& identity);
    void replaceContent(QWidget* slot, QPointer<QWidget>& current, QWidget* content);
    // Moves the keyboard focus one Tab stop on (or back), round the sidebar, the list, the detail and
    // the toolbar's search field; false when the focus is in none of them.
    bool moveFocusAlongColumns(bool next);
    void addPasswordRequested(const Notification& notification);
    void presentAddPassword();
    void followOnboardingFlag(bool show);
    void presentUninstaller();
    void saveSplitterState();

    std::shared_ptr<User> m_user;
    Environment m_environment;
    KeysScreensServices m_keysScreens;
    MainPasswordListViewModel* m_model;
    MainToolbar* m_toolbar;
    QSplitter* m_splitter;
    QWidget* m_sidebarSlot;
    QWidget* m_listSlot;
    QWidget* m_detailSlot;
    QPointer<QWidget> m_sidebarContent;
    SidebarView* m_sidebar = nullptr;
    QPointer<QWidget> m_listContent;
    QPointer<QWidget> m_detailContent;
    std::optional<MainWindowLayout::ListColumn> m_listKind;
    std::optional<DetailIdentity> m_detailIdentity;
    QPointer<SheetHost> m_addPasswordSheet;
    QPointer<SheetHost> m_onboardingSheet;
    UninstallerAlert* m_uninstaller = nullptr;
    bool m_shownOnce = false;
};

} // namespace quillmar
