#include "app/Sharing/CollectiveViewModel.h"

#include "app/Sharing/CollectiveUserViewModel.h"

namespace quillmar {

CollectiveViewModel::CollectiveViewModel(Collective collective, QObject* parent)
    : QObject(parent)
    , m_collective(std::move(collective))
{
}

void CollectiveViewModel::setExpanded(bool expanded)
{
    if (expanded != m_isExpanded) {
        m_isExpanded = expanded;
        Q_EMIT isExpandedChanged();
    }
}

void CollectiveViewModel::setMembers(const QList<Collective::User>& members, const UserId& signedInUser)
{
    QList<CollectiveUserViewModel*> users;
    for (const Collective::User& member : members) {
        if (member.userId() != signedInUser) {
            users.append(new CollectiveUserViewModel(member, m_collective, this));
        }
    }
    qDeleteAll(std::exchange(m_users, users));
    Q_EMIT usersChanged();
}

void CollectiveViewModel::setSelected(bool selected)
{
    if (selected != m_isSelected) {
        m_isSelected = selected;
        Q_EMIT isSelectedChanged();
    }
    for (CollectiveUserViewModel* user : std::as_const(m_users)) {
        if (user->canBeSelected()) {
            user->setSelected(selected);
        }
    }
}

} // namespace quillmar
