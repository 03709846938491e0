#include "app/Sharing/SharePasswordWithGroupViewModel.h"

#include <QPointer>

#include "core/VaultWeb/GroupRequests.h"
#include "app/Sharing/CollectiveUserViewModel.h"
#include "app/Sharing/CollectiveViewModel.h"
#include "app/Sharing/GroupShareService.h"
#include "app/Sharing/SharingSupport.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// What the screen shows in place of the list for a failure.
QString errorTextOf(const std::exception& error)
{
    const auto* known = dynamic_cast<const Error*>(&error);
    return known ? known->userMessage() : describeException(error);
}

} // namespace

SharePasswordWithGroupViewModel::SharePasswordWithGroupViewModel(
    std::shared_ptr<User> admin, std::shared_ptr<VaultObject> vaultObject, SharingServices services)
    : m_admin(std::move(admin))
    , m_vaultObject(std::move(vaultObject))
    , m_services(std::move(services))
{
}

void SharePasswordWithGroupViewModel::setState(State state, const QString& errorText)
{
    m_state = state;
    m_errorText = errorText;
    Q_EMIT stateChanged();
}

void SharePasswordWithGroupViewModel::setLoading(bool loading)
{
    if (loading != m_isLoading) {
        m_isLoading = loading;
        Q_EMIT isLoadingChanged();
    }
}

void SharePasswordWithGroupViewModel::setSearchText(const QString& text)
{
    m_searchText = text;
    updateSearchResult();
}

void SharePasswordWithGroupViewModel::updateSearchResult()
{
    QList<CollectiveUserViewModel*> result;
    if (!m_searchText.isEmpty()) {
        const QString term = m_searchText.toLower();
        for (CollectiveViewModel* group : std::as_const(m_groups)) {
            for (CollectiveUserViewModel* member : group->users()) {
                if (member->user().email().toLower().contains(term) || member->user().name().toLower().contains(term)) {
                    result.append(member);
                }
            }
        }
    }
    m_searchResult = result;
    Q_EMIT searchResultChanged();
}

QCoro::Task<> SharePasswordWithGroupViewModel::fetchGroups()
{
    const auto self = shared_from_this();
    const std::shared_ptr<NetworkingClient> client = m_services.networkClient;
    const UserId adminId = m_admin->id();
    try {
        const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_admin);
        // The groups show before their members are known; each member list follows as it arrives.
        auto loading = manager->makeRequest([self, client, adminId](VaultSessionId sessionId) -> QCoro::Task<> {
            // A read: sent as a request of its own, tried again when the service does not answer in time.
            auto listing = sendRecord(GetAllCollectiveRequest { adminId, sessionId }, *client);
            const GetAllCollectiveResponse answer = co_await listing;
            QList<CollectiveViewModel*> groups;
            for (const Collective& collective : answer.groups) {
                groups.append(new CollectiveViewModel(collective, self.get()));
            }
            qDeleteAll(std::exchange(self->m_groups, groups));
            self->m_searchResult.clear();
            Q_EMIT self->groupsChanged();
            for (CollectiveViewModel* group : groups) {
                auto members
                    = send(GetAllUsersInCollectiveRequest { adminId, sessionId, group->collective().groupId }, *client);
                const GetAllUsersInCollectiveResponse users = co_await members;
                group->setMembers(users.users, adminId);
            }
        });
        co_await loading;
        updateSearchResult();
        setState(State::loaded);
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to get group info: %@", { error });
        BannerView::showError(error);
        setState(State::error, errorTextOf(error));
    }
}

QCoro::Task<> SharePasswordWithGroupViewModel::shareWithGroups()
{
    const auto self = shared_from_this();
    setLoading(true);
    m_sentGroups.clear();
    m_leftOut.clear();
    try {
        const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_admin);
        auto sharing = manager->makeRequest(
            [self](VaultSessionId sessionId) -> QCoro::Task<> { return self->shareRun(sessionId); });
        co_await sharing;
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to share password: %@", { error });
        // The list gives way to the error; the groups already sent stay shared.
        setState(State::error, errorTextOf(error));
        setLoading(false);
        throw;
    }
    // A run counts as a share even when nothing was ticked or every ticked member was left out.
    auto reporting = SharingSupport::logEvent(
        LogEventRequest::Event::password_sharing, m_admin, m_services.networkClient, m_vaultObject);
    co_await reporting;
    if (!m_leftOut.isEmpty()) {
        BannerView::showWarning(tr("Can not share"), tr("Not shared with ") + m_leftOut.join(QStringLiteral(", ")));
    }
    setLoading(false);
}

QCoro::Task<> SharePasswordWithGroupViewModel::shareRun(VaultSessionId sessionId)
{
    const auto self = shared_from_this();
    const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_admin);
    const UserId adminId = m_admin->id();
    for (const QPointer<CollectiveViewModel>& group :
        QList<QPointer<CollectiveViewModel>>(m_groups.begin(), m_groups.end())) {
        if (!group || group->users().isEmpty() || m_sentGroups.contains(group->collective().groupId)) {
            continue;
        }
        QList<ShareVaultObjectToGroupRequest::ObjectKey> keys;
        for (CollectiveUserViewModel* member : group->users()) {
            const Collective::User& user = member->user();
            if (!member->isSelected() || user.userId() == adminId) {
                continue;
            }
            try {
                if (!user.publicKey() || !user.signedKey()
                    || !m_services.groupShare->verifySignedKey(
                        user.userId(), user.email(), *user.publicKey(), *user.signedKey())) {
                    throw GroupShareService::Error(SignedKeyErrorCode::failedToVerifyKey);
                }
                keys.append({ user.userId(), SharePackage(PEM::encrypt(*user.publicKey(), m_vaultObject->aesKey())) });
            } catch (const std::exception&) {
                // Named once the run is over; the others of the group still get the item.
                if (!m_leftOut.contains(user.name())) {
                    m_leftOut.append(user.name());
                }
            }
        }
        if (keys.isEmpty()) {
            continue;
        }
        const CollectiveId groupId = group->collective().groupId;
        auto sending
            = send(ShareVaultObjectToGroupRequest { sessionId, adminId, groupId, m_vaultObject->credId(), keys },
                *m_services.networkClient);
        // An expired session makes the session manager renew it and run the share again, which
        // skips the groups already sent.
        co_await sending;
        m_sentGroups.insert(groupId);
        auto refreshing = manager->getVaultObjectUsers(m_vaultObject->credId());
        const GetVaultObjectUsersResponse users = co_await refreshing;
        m_vaultObject->addUsers(users.users);
    }
}

} // namespace quillmar
