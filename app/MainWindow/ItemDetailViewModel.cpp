#include "app/MainWindow/ItemDetailViewModel.h"

#include "app/MainWindow/PasswordCommandKeys.h"
#include "base/QMLogger.h"
#include "core/Account/VaultObjectProtectedItem.h"
#include "core/Account/User.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/NotificationObservation.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultSessions/VaultSessionNotifications.h"

namespace quillmar {

ItemDetailViewModel::ItemDetailViewModel(
    std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services, QObject* parent)
    : QObject(parent)
    , m_vaultObject(std::move(vaultObject))
    , m_user(std::move(user))
    , m_services(std::move(services))
    , m_twoFactor(new TwoFactorChecker(m_user, m_services.settings, m_services.makeBiometric, this))
{
    observeCommands();
}

ItemDetailViewModel::~ItemDetailViewModel() = default;

QString ItemDetailViewModel::removeTitle(const VaultObject& object)
{
    return object.isShared() ? QStringLiteral("Remove Share") : QStringLiteral("Delete Password");
}

QString ItemDetailViewModel::removeMessage(const VaultObject& object)
{
    if (object.isShared()) {
        return QStringLiteral("Are you sure you want to remove this shared password for ") + object.title()
            + QStringLiteral("? This action cannot be undone.");
    }
    return QStringLiteral("Are you sure you want to delete password for \"") + object.title()
        + QStringLiteral("\"? This action cannot be undone.");
}

void ItemDetailViewModel::observeCommands()
{
    NotificationCenter& center
        = m_services.notifications ? *m_services.notifications : NotificationCenter::defaultCenter();
    namespace commands = PasswordCommandNotifications;
    // The sender filter is the item itself: a command for another item (or none) never gets here.
    QObject* const item = m_vaultObject.get();
    const auto observe = [&](QStringView name, QObject* sender, std::function<void(const Notification&)> callback) {
        NotificationObservation::addObserver(
            center, name.toString(), sender, m_notifications, this, std::move(callback));
    };
    observe(VaultSessionNotifications::updateVaultObjectUsers, m_user.get(),
        [this](const Notification& notification) { vaultObjectUsersUpdated(notification.userInfo); });
    observe(commands::toggleFavorite, item, [this](const Notification&) { toggleFavorite(); });
    // The edit sheet shows the password, and sharing hands the item on: neither is offered to a holder
    // without that right, whoever posts the command.
    observe(commands::editPassword, item, [this](const Notification&) {
        if (m_vaultObject->canEdit()) {
            requireTwoFactorPin([this] { setEditingPassword(true); });
        }
    });
    observe(commands::sharePassword, item, [this](const Notification&) {
        if (m_vaultObject->canShare()) {
            requireTwoFactorPin([this] { setSharingPassword(true); });
        }
    });
    observe(commands::deletePassword, item,
        [this](const Notification&) { requireTwoFactorPin([this] { setRemovingPassword(true); }); });
}

void ItemDetailViewModel::setSharingPassword(bool sharing)
{
    if (m_sharingPassword != sharing) {
        m_sharingPassword = sharing;
        Q_EMIT sharingPasswordChanged(sharing);
    }
}

void ItemDetailViewModel::setEditingPassword(bool editing)
{
    if (m_editingPassword != editing) {
        m_editingPassword = editing;
        Q_EMIT editingPasswordChanged(editing);
    }
}

void ItemDetailViewModel::setRemovingPassword(bool removing)
{
    if (m_removingPassword != removing) {
        m_removingPassword = removing;
        Q_EMIT removingPasswordChanged(removing);
    }
}

void ItemDetailViewModel::setTogglingFavorite(bool toggling)
{
    if (m_isTogglingFavorite != toggling) {
        m_isTogglingFavorite = toggling;
        Q_EMIT isTogglingFavoriteChanged(toggling);
    }
}

void ItemDetailViewModel::setDeleting(bool deleting)
{
    if (m_isDeleting != deleting) {
        m_isDeleting = deleting;
        Q_EMIT isDeletingChanged(deleting);
    }
}

std::shared_ptr<VaultSessionManager> ItemDetailViewModel::sessionManager() const
{
    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(m_user->sessionManager());
    if (!manager) {
        throw VaultSessionManagerError(VaultSessionManagerError::Code::needLogin);
    }
    return manager;
}

void ItemDetailViewModel::toggleFavorite()
{
    // One save at a time: two overlapping saves could land in either order and leave the service
    // with a mark other than the one shown.
    if (m_isTogglingFavorite) {
        return;
    }
    const bool markBefore = m_vaultObject->isFavorited();
    m_vaultObject->toggleFavorite();
    setTogglingFavorite(true);
    std::shared_ptr<VaultSessionManager> manager;
    try {
        manager = sessionManager();
    } catch (const std::exception&) {
        // Saved below as a failure like any other.
    }
    runDetached(saveFavorite(QPointer(this), m_vaultObject, manager, markBefore), QMLogger::generic(),
        QStringLiteral("saving a favourite"));
}

QCoro::Task<> ItemDetailViewModel::saveFavorite(QPointer<ItemDetailViewModel> self, std::shared_ptr<VaultObject> object,
    std::shared_ptr<VaultSessionManager> manager, bool markBefore)
{
    try {
        if (!manager) {
            throw VaultSessionManagerError(VaultSessionManagerError::Code::needLogin);
        }
        auto save = manager->updateVaultObjects({ object });
        co_await save;
    } catch (const std::exception& error) {
        if (object->isFavorited() != markBefore) {
            object->toggleFavorite();
        }
        // The description carries the username: private, like the error.
        QMLogger::generic().error(u"Failed to toggle favorite of %s: %@", { object->description(), error });
        BannerView::showError(std::nullopt, error);
    }
    if (self) {
        self->setTogglingFavorite(false);
    }
}

void ItemDetailViewModel::requireTwoFactorPin(std::function<void()> callback)
{
    m_twoFactor->checkTwoFactorPin(VaultObjectProtectedItem(*m_vaultObject), std::move(callback));
}

QCoro::Task<> ItemDetailViewModel::getVaultUsers()
{
    const auto object = m_vaultObject;
    try {
        const auto manager = sessionManager();
        auto request = manager->getVaultObjectUsers(object->credId());
        const GetVaultObjectUsersResponse response = co_await request;
        object->addUsers(response.users);
    } catch (const std::exception& error) {
        QMLogger::generic().error(
            u"Failed to get vault users for %{public}s: %{public}@", { object->credId().uuidString(), error });
    }
}

void ItemDetailViewModel::vaultObjectUsersUpdated(const QVariantMap& userInfo)
{
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it) {
        const std::optional<VaultObjectId> id = VaultObjectId::fromString(it.key());
        if (id && *id == m_vaultObject->credId()) {
            runDetached(getVaultUsers(), QMLogger::generic(), QStringLiteral("reloading an item's users"));
        }
    }
}

QCoro::Task<> ItemDetailViewModel::deletePassword()
{
    if (m_isDeleting) {
        co_return;
    }
    const QPointer<ItemDetailViewModel> self(this);
    setDeleting(true);
    std::exception_ptr failure;
    try {
        if (m_vaultObject->isShared()) {
            auto removal = removeSharePassword();
            co_await removal;
        } else {
            auto deletion = deleteVaultObject();
            co_await deletion;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->setDeleting(false);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> ItemDetailViewModel::removeSharePassword()
{
    const auto object = m_vaultObject;
    try {
        const auto manager = sessionManager();
        auto removal = manager->removeShare(object);
        co_await removal;
    } catch (const std::exception& error) {
        QMLogger::generic().error(
            u"Failed to remove share password %{public}s: %{public}@", { object->credId().uuidString(), error });
        throw;
    }
}

QCoro::Task<> ItemDetailViewModel::deleteVaultObject()
{
    const auto object = m_vaultObject;
    const auto user = m_user;
    const auto client = m_services.eventClient;
    std::shared_ptr<VaultSessionManager> manager;
    try {
        manager = sessionManager();
        auto deletion = manager->deleteVaultObjects({ object });
        co_await deletion;
    } catch (const std::exception& error) {
        QMLogger::generic().error(
            u"Failed to delete vault object %{public}s: %{public}@", { object->credId().uuidString(), error });
        throw;
    }
    auto report
        = QMEventLogger::logEvent(QMEventLogger::Event::password_deletion, user->id(), manager, client, *object);
    co_await report;
}

} // namespace quillmar
