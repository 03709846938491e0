#pragma once

#include <QList>
#include <QObject>

#include "core/Vault/Collective.h"

namespace quillmar {

class CollectiveUserViewModel;

// One group in the group share list: its members (the signed-in user left out) and its tick, which
// ticks or unticks every member whose key is signed.
class CollectiveViewModel : public QObject {
    Q_OBJECT

public:
    explicit CollectiveViewModel(Collective collective, QObject* parent = nullptr);

    const Collective& collective() const { return m_collective; }
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    // Owned by this group.
    const QList<CollectiveUserViewModel*>& users() const { return m_users; }
    // The members in the service's order, without `signedInUser`.
    void setMembers(const QList<Collective::User>& members, const UserId& signedInUser);
    bool isSelected() const { return m_isSelected; }
    // Copies the tick to every member with a signed key, also when it does not change.
    void setSelected(bool selected);

Q_SIGNALS:
    void isExpandedChanged();
    void usersChanged();
    void isSelectedChanged();

private:
    Collective m_collective;
    bool m_isExpanded = false;
    QList<CollectiveUserViewModel*> m_users;
    bool m_isSelected = false;
};

} // namespace quillmar
