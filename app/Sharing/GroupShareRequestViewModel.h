#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Vault/VaultState.h"

namespace quillmar {

class GroupShareService;
class User;
class UserStore;

// The administrator's answers to the members newly added to groups: share the group's items with
// each, or not. Held by a shared pointer that each submission keeps. Main thread only.
class GroupShareRequestViewModel : public QObject, public std::enable_shared_from_this<GroupShareRequestViewModel> {
    Q_OBJECT

public:
    enum class AcceptState { notSelected, accepted, declined };

    struct SharingUser {
        UserId userId;
        QString email;
        CollectiveId groupId;
        QString groupName;
        AcceptState state = AcceptState::notSelected;

        // Lower-case member id, "-", lower-case group id: the request's own id.
        QString id() const;
    };

    GroupShareRequestViewModel(std::shared_ptr<User> admin, VaultState vaultState, std::shared_ptr<UserStore> userStore,
        std::shared_ptr<GroupShareService> groupShare);

    const QList<SharingUser>& users() const { return m_users; }
    void setState(qsizetype index, AcceptState state);
    bool noneSelected() const;
    // "Continue" when every member is declined, "Share Passwords" otherwise.
    QString buttonTitle() const;

    // Answers the decided requests in order and clears the user's pending requests; the first failure
    // ends it (what was answered stays answered). Then warns of items that could not be shared.
    QCoro::Task<> submit();

Q_SIGNALS:
    void usersChanged();

private:
    std::shared_ptr<User> m_admin;
    VaultState m_vaultState;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<GroupShareService> m_groupShare;
    QList<SharingUser> m_users;
};

} // namespace quillmar
