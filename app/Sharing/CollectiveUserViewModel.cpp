#include "app/Sharing/CollectiveUserViewModel.h"

namespace quillmar {

CollectiveUserViewModel::CollectiveUserViewModel(Collective::User user, Collective collective, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_collective(std::move(collective))
{
}

QString CollectiveUserViewModel::id() const
{
    return m_user.userId().uuidString().toLower() + m_collective.groupId.uuidString().toLower();
}

void CollectiveUserViewModel::setSelected(bool selected)
{
    if (selected != m_isSelected) {
        m_isSelected = selected;
        Q_EMIT isSelectedChanged();
    }
}

} // namespace quillmar
