#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "app/MainWindow/TileSet.h"
#include "core/Account/HomeViewTileKind.h"

class QListWidget;
class QPushButton;

namespace quillmar {

class User;
class UserStore;

// The sheet that picks the home tiles and their order: "Included Items" (dragged into order, removed
// with the red minus; a tile with an `isFixed` value has a grey minus that does nothing) and "More
// Items" (added back with the green plus). A tile that changes sides gets a new id and lands last.
// From the keyboard, Space presses a row's control and Alt+Up / Alt+Down move an included tile.
// "Done" hands the edited set to `action`, saves every account and asks to close; closing it any
// other way keeps what is stored.
class CustomizeTileView : public QWidget {
    Q_OBJECT

public:
    using Set = TileSet<HomeViewTileKind>;

    CustomizeTileView(std::shared_ptr<User> user, Set tileSet, std::function<void(const Set&)> action,
        std::shared_ptr<UserStore> userStore, QWidget* parent = nullptr);

    const Set& tileSet() const { return m_tileSet; }
    QListWidget* includedItems() const { return m_included; }
    QListWidget* moreItems() const { return m_more; }
    QPushButton* doneButton() const { return m_done; }

    // The row edits, by tile id (what a row's button or a drag reports).
    void removeTile(const QUuid& id);
    void addTile(const QUuid& id);
    void moveTile(const QUuid& id, int destination);

Q_SIGNALS:
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusRow(QListWidget* list, int row);
    void rebuild();
    void rowsMoved(int start, int destination);
    void done();

    std::shared_ptr<User> m_user;
    Set m_tileSet;
    std::function<void(const Set&)> m_action;
    std::shared_ptr<UserStore> m_userStore;
    QListWidget* m_included;
    QListWidget* m_more;
    QPushButton* m_done;
    bool m_rebuilding = false;
};

} // namespace quillmar
