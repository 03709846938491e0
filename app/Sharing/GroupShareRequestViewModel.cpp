#include "app/Sharing/GroupShareRequestViewModel.h"

#include "app/Sharing/GroupShareService.h"
#include "app/Sharing/SharingSupport.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

QString GroupShareRequestViewModel::SharingUser::id() const
{
    return userId.uuidString().toLower() + u'-' + groupId.uuidString().toLower();
}

GroupShareRequestViewModel::GroupShareRequestViewModel(std::shared_ptr<User> admin, VaultState vaultState,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<GroupShareService> groupShare)
    : m_admin(std::move(admin))
    , m_vaultState(std::move(vaultState))
    , m_userStore(std::move(userStore))
    , m_groupShare(std::move(groupShare))
{
    for (const GroupShareRequest& request : std::as_const(m_vaultState.groupShareRequests)) {
        m_users.append({ request.userId, request.email, request.groupId, request.groupName, AcceptState::notSelected });
    }
}

void GroupShareRequestViewModel::setState(qsizetype index, AcceptState state)
{
    if (index >= 0 && index < m_users.size()) {
        m_users[index].state = state;
        Q_EMIT usersChanged();
    }
}

bool GroupShareRequestViewModel::noneSelected() const
{
    return std::all_of(
        m_users.begin(), m_users.end(), [](const SharingUser& user) { return user.state == AcceptState::notSelected; });
}

QString GroupShareRequestViewModel::buttonTitle() const
{
    const bool allDeclined = std::all_of(
        m_users.begin(), m_users.end(), [](const SharingUser& user) { return user.state == AcceptState::declined; });
    return allDeclined ? tr("Continue") : tr("Share Passwords");
}

QCoro::Task<> GroupShareRequestViewModel::submit()
{
    const auto self = shared_from_this();
    const std::shared_ptr<User> user = m_userStore->getUser(m_vaultState.userId);
    if (!user) {
        co_return;
    }
    const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*user);
    const std::shared_ptr<GroupShareService> groupShare = m_groupShare;
    QList<std::pair<QString, int>> notShared;
    for (const GroupShareRequest& request : m_vaultState.groupShareRequests) {
        const QString id = request.id();
        const auto entry = std::find_if(
            m_users.cbegin(), m_users.cend(), [&id](const SharingUser& sharing) { return sharing.id() == id; });
        if (entry != m_users.cend() && entry->state == AcceptState::notSelected) {
            continue;
        }
        const bool willShare = entry != m_users.cend() && entry->state == AcceptState::accepted;
        const auto skipped = std::make_shared<int>(0);
        auto answering = manager->makeRequest(
            [groupShare, request, user, willShare, skipped](VaultSessionId sessionId) -> QCoro::Task<> {
                auto sharing = groupShare->share(sessionId, request, user, willShare);
                *skipped = co_await sharing;
            });
        co_await answering;
        if (*skipped > 0) {
            notShared.append({ request.email, *skipped });
        }
    }
    user->setGroupShareRequest(std::nullopt);
    for (const auto& [email, count] : std::as_const(notShared)) {
        BannerView::showWarning(
            tr("Can not share"), QString::number(count) + tr(" passwords were not shared with ") + email);
    }
}

} // namespace quillmar
