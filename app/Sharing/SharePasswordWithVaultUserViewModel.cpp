#include "app/Sharing/SharePasswordWithVaultUserViewModel.h"

#include <algorithm>

#include "core/VaultWeb/GroupRequests.h"
#include "app/Sharing/SharingSupport.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

SharePasswordWithVaultUserViewModel::SharePasswordWithVaultUserViewModel(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, SharingServices services)
    : m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
    , m_services(std::move(services))
{
}

void SharePasswordWithVaultUserViewModel::setPermission(VaultUser::PermissionOptions permission)
{
    if (permission == m_permission) {
        return;
    }
    m_permission = permission;
    m_recipients = applyPermissionToRecipients(m_recipients);
    Q_EMIT changed();
}

void SharePasswordWithVaultUserViewModel::setRecipientPermission(
    const UserId& userId, VaultUser::PermissionOptions permission)
{
    for (VaultUser& recipient : m_recipients) {
        if (recipient.userId() == userId) {
            recipient.setPermission(permission);
        }
    }
    Q_EMIT changed();
}

void SharePasswordWithVaultUserViewModel::toggleSelection(const UserId& userId)
{
    if (!m_selectedRecipientIds.remove(userId)) {
        m_selectedRecipientIds.insert(userId);
    }
    Q_EMIT changed();
}

void SharePasswordWithVaultUserViewModel::setSearchText(const QString& text)
{
    if (text != m_searchText) {
        m_searchText = text;
        Q_EMIT changed();
    }
}

QList<VaultUser> SharePasswordWithVaultUserViewModel::shownRecipients() const
{
    if (m_searchText.isEmpty()) {
        return m_recipients;
    }
    const QString term = m_searchText.toLower();
    QList<VaultUser> shown;
    for (const VaultUser& recipient : m_recipients) {
        if (recipient.name().toLower().contains(term) || recipient.email().toLower().contains(term)) {
            shown.append(recipient);
        }
    }
    return shown;
}

QList<VaultUser> SharePasswordWithVaultUserViewModel::applyPermissionToRecipients(QList<VaultUser> users) const
{
    for (VaultUser& user : users) {
        user.setPermission(m_permission);
    }
    return users;
}

QList<VaultUser> SharePasswordWithVaultUserViewModel::eligibleRecipients(const QList<VaultUser>& candidates) const
{
    const QList<VaultUser> holders = m_vaultObject->users();
    QList<VaultUser> eligible;
    for (const VaultUser& candidate : candidates) {
        const bool holds = std::any_of(holders.begin(), holders.end(), [&candidate](const VaultUser& holder) {
            return holder.userId() == candidate.userId()
                && holder.permission().level() != VaultUser::PermissionLevel::dunked;
        });
        if (!holds) {
            eligible.append(candidate);
        }
    }
    return eligible;
}

QList<VaultUser> SharePasswordWithVaultUserViewModel::selectedRecipients(const QList<VaultUser>& candidates) const
{
    QList<VaultUser> selected;
    for (const VaultUser& candidate : candidates) {
        if (m_selectedRecipientIds.contains(candidate.userId())) {
            selected.append(candidate);
        }
    }
    return selected;
}

QCoro::Task<> SharePasswordWithVaultUserViewModel::fetchFriends()
{
    const auto self = shared_from_this();
    try {
        const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_user);
        const std::shared_ptr<NetworkingClient> client = m_services.networkClient;
        const UserId userId = m_user->id();
        auto loading = manager->makeRequestReturning<GetAllFriendsResponse>(
            [client, userId](VaultSessionId sessionId) -> QCoro::Task<GetAllFriendsResponse> {
                // A read: sent as a request of its own, tried again when the service does not answer in time.
                return sendRecord(GetAllFriendsRequest { userId, sessionId }, *client);
            });
        const GetAllFriendsResponse answer = co_await loading;
        QList<VaultUser> candidates;
        for (const Friend& person : answer.friends) {
            candidates.append(VaultUser(person.userId, person.email, person.name, VaultUser::PermissionOptions::use));
        }
        // Plain code order, as the service's other clients list them.
        std::stable_sort(candidates.begin(), candidates.end(),
            [](const VaultUser& a, const VaultUser& b) { return QString::compare(a.name(), b.name()) < 0; });
        m_recipients = eligibleRecipients(candidates);
    } catch (const std::exception& error) {
        QMLogger::generic().error(
            u"Failed to get friends list for %{private}s: %{public}@", { m_user->email(), error });
        BannerView::showError(error);
    }
    m_isLoadingFriends = false;
    Q_EMIT changed();
}

QCoro::Task<bool> SharePasswordWithVaultUserViewModel::shareVaultObject()
{
    const auto self = shared_from_this();
    m_isSharingVaultObject = true;
    Q_EMIT changed();
    int shared = 0;
    for (const VaultUser& chosen : selectedRecipients(m_recipients)) {
        // The row's permission as it stands when its turn comes.
        VaultUser recipient = chosen;
        for (const VaultUser& current : std::as_const(m_recipients)) {
            if (current.userId() == chosen.userId()) {
                recipient = current;
            }
        }
        try {
            const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_user);
            auto sharing
                = manager->shareVault(m_vaultObject, recipient.userId(), recipient.permission(), recipient.email());
            co_await sharing;
        } catch (const std::exception& error) {
            BannerView::showError(tr("Failed to share with ") + recipient.name(), error);
            continue;
        }
        auto reporting = SharingSupport::logEvent(
            LogEventRequest::Event::password_sharing, m_user, m_services.networkClient, m_vaultObject);
        co_await reporting;
        SharingSupport::recordRecipient(*m_vaultObject, recipient);
        ++shared;
    }
    // Every run ends by marking the item changed and saving it, also one that shared with nobody.
    SharingSupport::refreshTimestamp(
        m_user, m_vaultObject, QStringLiteral("Failed to update timestamp of vault object: %{public}@"));
    m_isSharingVaultObject = false;
    Q_EMIT changed();
    co_return shared > 0;
}

} // namespace quillmar
