#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "app/MainWindow/ui/HomeRoute.h"
#include "core/Account/HomeViewTileKind.h"
#include "core/PasswordScreens/WebsiteIconSources.h"

class QVBoxLayout;

namespace quillmar {

class Key;
class Lock;
class QMSection;
class User;
class VaultObjectCache;

// One tile of a user's home screen as a list section headed by the tile kind's text: the cached
// items of that kind (favourites, most used, recently used, created or updated), the user's keys or
// locks, or the lock control. A list with nothing in it shows nothing at all (no header), and so does
// a tips tile. It reads its rows afresh whenever the cache or the user's keys and locks change; a row
// opens exactly its item, key or lock through `open`.
class HomeSectionView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<VaultObjectCache> cache;
        WebsiteIconSources icons;
        std::function<void(const HomeRoute&)> open;
        // The lock-control view for the user.
        std::function<QWidget*(const std::shared_ptr<User>&)> makeLockControl;
        // The label of a key's and of a lock's row; a plain name when missing.
        std::function<QWidget*(const std::shared_ptr<Key>&)> makeKeyLabel;
        std::function<QWidget*(const std::shared_ptr<Lock>&)> makeLockLabel;
    };

    HomeSectionView(std::shared_ptr<User> user, HomeViewTileKind kind, Services services, QWidget* parent = nullptr);

    static QString header(HomeViewTileKind kind);

    HomeViewTileKind kind() const { return m_kind; }
    // None while the section shows nothing.
    QMSection* section() const { return m_section; }

private:
    void refresh();
    QWidget* makeRows();
    QWidget* passwordRow(const VaultObjectCacheItem& item);
    QWidget* row(QWidget* label, const QString& name, const HomeRoute& route);

    std::shared_ptr<User> m_user;
    HomeViewTileKind m_kind;
    Services m_services;
    QVBoxLayout* m_layout;
    QMSection* m_section = nullptr;
};

} // namespace quillmar
