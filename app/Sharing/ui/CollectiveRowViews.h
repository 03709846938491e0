#pragma once

#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillmar {

class CollectiveUserViewModel;
class CollectiveViewModel;
class SelectUserListRowView;

// One member of one group: name over e-mail (or "Sharing disabled" without a signed key, greyed and
// not tickable) and the tick; a click toggles it.
class CollectiveUserRowView : public QPushButton {
    Q_OBJECT

public:
    explicit CollectiveUserRowView(CollectiveUserViewModel* member, QWidget* parent = nullptr);

    CollectiveUserViewModel* member() const { return m_member; }

private:
    CollectiveUserViewModel* m_member;
    SelectUserListRowView* m_row;
};

// One group: its name with the group's tick (which ticks its signed members), a disclosure that shows
// the member rows, or "No one is in this group".
class CollectiveRowView : public QWidget {
    Q_OBJECT

public:
    explicit CollectiveRowView(CollectiveViewModel* group, QWidget* parent = nullptr);

    CollectiveViewModel* group() const { return m_group; }

private:
    void rebuildMembers();
    void refreshDisclosure();
    void refreshTick();

    CollectiveViewModel* m_group;
    QPushButton* m_disclosure;
    QPushButton* m_select;
    QLabel* m_tick;
    QWidget* m_members;
};

} // namespace quillmar
