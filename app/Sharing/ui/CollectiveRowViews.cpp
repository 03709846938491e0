#include "app/Sharing/ui/CollectiveRowViews.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Sharing/CollectiveUserViewModel.h"
#include "app/Sharing/CollectiveViewModel.h"
#include "app/Sharing/ui/SelectUserListRowView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

CollectiveUserRowView::CollectiveUserRowView(CollectiveUserViewModel* member, QWidget* parent)
    : QPushButton(parent)
    , m_member(member)
{
    setObjectName(QStringLiteral("memberRow"));
    setFlat(true);
    const bool enabled = member->canBeSelected();
    const QString detail = enabled ? member->user().email() : tr("Sharing disabled");
    setAccessibleName(member->user().name());
    m_row = new SelectUserListRowView(
        member->user().name(), detail, member->isSelected(), enabled, SelectUserListRowView::TickPlacement::trailing);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_row);
    // A button sizes itself by its own text, not by the rows laid inside it: it is made as tall as
    // both lines with their margins, or the second line's descenders are cut off.
    setMinimumHeight(std::max(40, layout->totalSizeHint().height()));
    setEnabled(enabled);
    connect(this, &QPushButton::clicked, this, [this] { m_member->setSelected(!m_member->isSelected()); });
    connect(member, &CollectiveUserViewModel::isSelectedChanged, this,
        [this] { m_row->setSelected(m_member->isSelected()); });
}

CollectiveRowView::CollectiveRowView(CollectiveViewModel* group, QWidget* parent)
    : QWidget(parent)
    , m_group(group)
    , m_disclosure(new QPushButton)
    , m_select(new QPushButton)
    , m_tick(new QLabel)
    , m_members(new QWidget)
{
    setObjectName(QStringLiteral("groupRow"));
    setAccessibleName(group->collective().name);
    m_disclosure->setObjectName(QStringLiteral("disclosure"));
    m_disclosure->setFlat(true);
    m_disclosure->setFixedWidth(24);
    m_select->setObjectName(QStringLiteral("groupSelect"));
    m_select->setFlat(true);
    m_select->setMinimumHeight(32);
    auto* name = new QLabel(group->collective().name);
    name->setObjectName(QStringLiteral("groupName"));
    name->setTextFormat(Qt::PlainText);
    name->setContentsMargins(int(Padding::small), int(Padding::small), int(Padding::small), int(Padding::small));
    auto* selectLayout = new QHBoxLayout(m_select);
    selectLayout->setContentsMargins(4, 0, 4, 0);
    selectLayout->addWidget(name);
    selectLayout->addStretch(1);
    selectLayout->addWidget(m_tick);
    auto* header = new QHBoxLayout;
    header->addWidget(m_disclosure);
    header->addWidget(m_select, 1);
    auto* membersLayout = new QVBoxLayout(m_members);
    membersLayout->setContentsMargins(24, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_members);

    connect(m_disclosure, &QPushButton::clicked, this, [this] { m_group->setExpanded(!m_group->isExpanded()); });
    connect(m_select, &QPushButton::clicked, this, [this] { m_group->setSelected(!m_group->isSelected()); });
    connect(group, &CollectiveViewModel::isSelectedChanged, this, &CollectiveRowView::refreshTick);
    connect(group, &CollectiveViewModel::usersChanged, this, &CollectiveRowView::rebuildMembers);
    connect(group, &CollectiveViewModel::isExpandedChanged, this, &CollectiveRowView::refreshDisclosure);
    refreshDisclosure();
    rebuildMembers();
}

void CollectiveRowView::rebuildMembers()
{
    auto* layout = static_cast<QVBoxLayout*>(m_members->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_group->users().isEmpty()) {
        auto* nobody = new QLabel(tr("No one is in this group"));
        nobody->setObjectName(QStringLiteral("noMembers"));
        nobody->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
        layout->addWidget(nobody);
    }
    for (CollectiveUserViewModel* member : m_group->users()) {
        layout->addWidget(new CollectiveUserRowView(member));
    }
    m_select->setEnabled(!m_group->users().isEmpty());
    refreshTick();
}

void CollectiveRowView::refreshDisclosure()
{
    const bool expanded = m_group->isExpanded();
    m_members->setVisible(expanded);
    // The application's own chevrons: a text arrow depends on what the desktop's fonts hold.
    const QSize side(12, 12);
    m_disclosure->setIconSize(side);
    m_disclosure->setIcon(
        QIcon(IconRegistry::symbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), side,
            colorOf(ColorName::secondary), devicePixelRatioF())));
    m_disclosure->setAccessibleName(expanded ? tr("Collapse") : tr("Expand"));
}

void CollectiveRowView::refreshTick()
{
    m_tick->setPixmap(SelectUserListRowView::tick(m_group->isSelected(), m_select->isEnabled(), devicePixelRatioF()));
    m_select->setAccessibleDescription(m_group->isSelected() ? tr("Selected") : tr("Not selected"));
}

} // namespace quillmar
