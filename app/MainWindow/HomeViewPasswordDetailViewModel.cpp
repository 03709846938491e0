#include "app/MainWindow/HomeViewPasswordDetailViewModel.h"

#include <QMetaObject>

#include "core/Account/User.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/VaultSessionListSource.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionNotifications.h"

namespace quillmar {

HomeViewPasswordDetailViewModel::HomeViewPasswordDetailViewModel(
    std::shared_ptr<User> user, VaultObjectCacheItem item, Services services, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_item(std::move(item))
    , m_services(std::move(services))
{
    if (!m_services.source) {
        m_services.source = VaultSessionListSource::of(*m_user);
    }
    if (!m_services.notifications) {
        m_services.notifications = &NotificationCenter::defaultCenter();
    }
    // After the constructor, as a task would: the page shows its placeholder first.
    QMetaObject::invokeMethod(this, &HomeViewPasswordDetailViewModel::lookUp, Qt::QueuedConnection);
}

std::shared_ptr<VaultObject> HomeViewPasswordDetailViewModel::findItem() const
{
    const std::shared_ptr<VaultObjectStore> store = m_services.source->vaultObjectStore();
    return store ? store->vaultObject(m_item.id) : nullptr;
}

void HomeViewPasswordDetailViewModel::lookUp()
{
    if (std::shared_ptr<VaultObject> object = findItem()) {
        setState(State::loaded(std::move(object)));
        return;
    }
    setState(State::loading());
    m_reloads = m_services.notifications->observe(
        VaultSessionNotifications::getAllVaultObjects.toString(), this, [this](const Notification&) { reload(); },
        m_user.get());
}

void HomeViewPasswordDetailViewModel::reload()
{
    std::shared_ptr<VaultObject> object = findItem();
    setState(object ? State::loaded(std::move(object)) : State::error());
}

void HomeViewPasswordDetailViewModel::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

} // namespace quillmar
