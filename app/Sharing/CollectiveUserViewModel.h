#pragma once

#include <QObject>
#include <QString>

#include "core/Vault/Collective.h"

namespace quillmar {

// One member of one group in the group share list, with its tick. A person in two groups has two.
class CollectiveUserViewModel : public QObject {
    Q_OBJECT

public:
    CollectiveUserViewModel(Collective::User user, Collective collective, QObject* parent = nullptr);

    const Collective::User& user() const { return m_user; }
    const Collective& collective() const { return m_collective; }
    // The member's id then the group's id, lower case, without a separator.
    QString id() const;
    // Only a member whose key the service signed can be shared with.
    bool canBeSelected() const { return m_user.signedKey().has_value(); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void isSelectedChanged();

private:
    Collective::User m_user;
    Collective m_collective;
    bool m_isSelected = false;
};

} // namespace quillmar
