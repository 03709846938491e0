#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/MainWindow/HomeViewPasswordDetailViewModel.h"
#include "app/MainWindow/ui/HomeViewPasswordDetailView.h"
#include "app/MainWindow/ui/HomeSectionView.h"

class QPushButton;

namespace quillmar {

class Clock;
class Key;
class Lock;
class NotificationCenter;
class QMList;
class SheetHost;
class TabContainer;
class UserStore;
class WindowOpener;

// One user's home screen, one plain list without selection: a section for each used home tile, in the stored order
// (tips, lock control and locks never show), then "Customize", which opens the tile editor over `homeTileSet`. The
// editor's "Done" writes the edited tiles back into the user's home configuration; the screen
// redraws whenever the user announces a change.
class HomeView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        HomeSectionView::Services sections;
        std::shared_ptr<UserStore> userStore;
        NotificationCenter* center = nullptr;
        Clock* clock = nullptr;
        WindowOpener* opener = nullptr;
        // What a password row's page needs.
        HomeViewPasswordDetailViewModel::Services detail;
        HomeViewPasswordDetailView::DetailFactory makeItemDetail;
        // The pages of a key's and of a lock's row; an empty page when missing.
        std::function<QWidget*(std::shared_ptr<User>, std::shared_ptr<Key>)> makeKeyDetail;
        std::function<QWidget*(std::shared_ptr<User>, std::shared_ptr<Lock>)> makeLockDetail;
    };

    HomeView(std::shared_ptr<User> user, Services services, QWidget* parent = nullptr);

    // The home view in its own navigation stack, where its rows open their pages: an item's detail
    // (deleting the item goes back to the home view), a key's or a lock's detail.
    static TabContainer* inContainer(std::shared_ptr<User> user, Services services);

    QMList* list() const { return m_list; }
    QList<HomeSectionView*> sections() const;
    QPushButton* customizeButton() const { return m_customize; }
    SheetHost* customizeSheet() const { return m_sheet; }

    void presentCustomize();

private:
    void rebuild();

    std::shared_ptr<User> m_user;
    Services m_services;
    QMList* m_list;
    QPushButton* m_customize;
    QPointer<SheetHost> m_sheet;
};

} // namespace quillmar
