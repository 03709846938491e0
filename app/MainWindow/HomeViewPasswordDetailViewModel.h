#pragma once

#include <memory>

#include <QObject>

#include "core/Foundation/LoadingState.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/VaultObjectCacheItem.h"

namespace quillmar {

class PasswordListSource;
class User;
class VaultObject;

// Turns an item picked on the home screen (a cached summary) into the user's full item. Looks it up
// in the user's item store right after it is made: found, it is loaded and stays so; not found, it
// waits (`loading`) and looks again at each of the user's "getAllVaultObjects", showing the item
// when the store has it and an error when it does not. Main thread only.
class HomeViewPasswordDetailViewModel : public QObject {
    Q_OBJECT

public:
    using State = LoadingState<std::shared_ptr<VaultObject>>;

    struct Services {
        // None: the user's own vault session.
        std::shared_ptr<PasswordListSource> source;
        // None: the default centre.
        NotificationCenter* notifications = nullptr;
    };

    HomeViewPasswordDetailViewModel(
        std::shared_ptr<User> user, VaultObjectCacheItem item, Services services, QObject* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    const VaultObjectCacheItem& item() const { return m_item; }
    const State& state() const { return m_state; }

Q_SIGNALS:
    void stateChanged();

private:
    void lookUp();
    void reload();
    std::shared_ptr<VaultObject> findItem() const;
    void setState(State state);

    std::shared_ptr<User> m_user;
    VaultObjectCacheItem m_item;
    Services m_services;
    ObservationToken m_reloads;
    State m_state;
};

} // namespace quillmar
