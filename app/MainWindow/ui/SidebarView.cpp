#include "app/MainWindow/ui/SidebarView.h"

#include <algorithm>

#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/LockableLabel.h"
#include "app/KeysScreens/ui/SidebarKeyLabel.h"
#include "app/KeysScreens/ui/SidebarLockLabel.h"
#include "app/MainWindow/SidebarSettingsKeys.h"
#include "app/MainWindow/UserTileSets.h"
#include "app/MainWindow/ui/MainMenu.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace sidebarDetail {

// The margin a window's scene keeps around its content.
constexpr int SceneMargin = 20;
// Set on a row whose label widget draws it.
constexpr int DrawnByLabelRole = Qt::UserRole + 1;

QString systemImageName(SidebarTileKind kind)
{
    switch (kind) {
    case SidebarTileKind::allItems:
        return QStringLiteral("list.bullet");
    case SidebarTileKind::favorites:
        return QStringLiteral("star");
    case SidebarTileKind::shared:
        return QStringLiteral("person.2");
    case SidebarTileKind::frequentlyUsed:
        return QStringLiteral("repeat");
    case SidebarTileKind::recentlyUsed:
        return QStringLiteral("clock");
    case SidebarTileKind::recentlyCreated:
        return QStringLiteral("plus.circle");
    case SidebarTileKind::recentlyUpdated:
        return QStringLiteral("pencil");
    case SidebarTileKind::keys:
        return QStringLiteral("key");
    case SidebarTileKind::locks:
        return QStringLiteral("lock");
    case SidebarTileKind::home:
        break;
    }
    return QStringLiteral("house");
}

QIcon symbolIcon(const QString& name, const QWidget& widget)
{
    const QString& shown = name;
    const QSize size(16, 16);
    const QPalette& palette = widget.palette();
    QIcon icon(IconRegistry::symbol(shown, size, colorOf(ColorName::qmPrimaryColor), widget.devicePixelRatioF()));
    // On a selected row the symbol takes the selection's text colour: in the accent colour it would
    // vanish into the selection behind it.
    icon.addPixmap(
        IconRegistry::symbol(shown, size, palette.color(QPalette::HighlightedText), widget.devicePixelRatioF()),
        QIcon::Selected);
    return icon;
}

// The rows of keys and locks keep their names as text for lookups and the accessibility tree, while
// their labels draw them: the list paints their selection and nothing else.
class LabelledRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(DrawnByLabelRole).toBool()) {
            option->text.clear();
        }
    }
};

} // namespace sidebarDetail

SidebarView::SidebarView(std::shared_ptr<User> user, AppManager& appManager,
    std::shared_ptr<platform::SettingsStore> standardDefaults, KeysScreensServices keys, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_appManager(&appManager)
    , m_standardDefaults(std::move(standardDefaults))
    , m_keys(std::move(keys))
    , m_sidebarItems(sidebarTileSet(*m_user))
    , m_layout(new QVBoxLayout(this))
    , m_accountMenu(new MainMenu(MainMenu::Context::app, appManager.userStore(), appManager, this))
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("sidebarView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The account menu keeps the scene's margin at its sides and a small one above and below.
    auto* menuRow = new QHBoxLayout;
    const int sceneMargin = sidebarDetail::SceneMargin;
    const int small = static_cast<int>(Spacing::small);
    menuRow->setContentsMargins(sceneMargin, small, sceneMargin, small);
    m_accountMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    menuRow->addWidget(m_accountMenu);
    m_layout->addLayout(menuRow);
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAccessibleName(QStringLiteral("Sidebar"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIndentation(14);
    m_list->setItemDelegate(new sidebarDetail::LabelledRowDelegate(m_list));
    // A key's and a lock's rows say their states as their labels show them, "Add Key" and "Add Lock"
    // their buttons' names, and the row the focus left no longer reports it.
    AccessibleInterfaces::adoptItemView(*m_list);
    m_layout->addWidget(m_list);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &SidebarView::rowSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &SidebarView::markSelectedLabels);
    const auto remember = [this](QTreeWidgetItem* item, bool expanded) {
        if (m_updating) {
            return;
        }
        if (item == m_keysGroup) {
            m_standardDefaults->setValue(SidebarSettingsKeys::keysExpanded, expanded);
        } else if (item == m_locksGroup) {
            m_standardDefaults->setValue(SidebarSettingsKeys::locksExpanded, expanded);
        }
    };
    connect(m_list, &QTreeWidget::itemExpanded, this, [remember](QTreeWidgetItem* item) { remember(item, true); });
    connect(m_list, &QTreeWidget::itemCollapsed, this, [remember](QTreeWidgetItem* item) { remember(item, false); });
    // Another window opening or closing a group.
    platform::connectSetting(*m_standardDefaults, SidebarSettingsKeys::keysExpanded, this, [this](bool expanded) {
        if (m_keysGroup && m_keysGroup->isExpanded() != expanded) {
            m_keysGroup->setExpanded(expanded);
        }
    });
    platform::connectSetting(*m_standardDefaults, SidebarSettingsKeys::locksExpanded, this, [this](bool expanded) {
        if (m_locksGroup && m_locksGroup->isExpanded() != expanded) {
            m_locksGroup->setExpanded(expanded);
        }
    });
    connect(m_user.get(), &User::keysChanged, this, &SidebarView::fillKeys);
    connect(m_user.get(), &User::locksChanged, this, &SidebarView::fillLocks);
    build();
}

SidebarView::~SidebarView() = default;

void SidebarView::build()
{
    const QScopedValueRollback<bool> updating(m_updating, true);
    for (const Tile<SidebarTileKind>& tile : std::as_const(m_sidebarItems.usedTiles)) {
        if (tile.kind == SidebarTileKind::keys || tile.kind == SidebarTileKind::locks) {
            const bool keys = tile.kind == SidebarTileKind::keys;
            auto* group = new QTreeWidgetItem(m_list, { tile.title() });
            group->setIcon(0, sidebarDetail::symbolIcon(sidebarDetail::systemImageName(tile.kind), *this));
            group->setFlags(Qt::ItemIsEnabled);
            group->setData(0, Qt::AccessibleTextRole, tile.title());
            (keys ? m_keysGroup : m_locksGroup) = group;
            if (keys) {
                fillKeys();
            } else {
                fillLocks();
            }
            group->setExpanded(m_standardDefaults->value(
                keys ? SidebarSettingsKeys::keysExpanded : SidebarSettingsKeys::locksExpanded));
            continue;
        }
        if (const std::optional<SidebarItem> item = SidebarItem::fromTile(tile)) {
            addRow(nullptr, *item, sidebarDetail::systemImageName(tile.kind));
        }
    }
}

QTreeWidgetItem* SidebarView::addRow(QTreeWidgetItem* parent, const SidebarItem& item, const QString& symbol)
{
    auto* row = parent ? new QTreeWidgetItem(parent, { item.title() }) : new QTreeWidgetItem(m_list, { item.title() });
    row->setIcon(0, sidebarDetail::symbolIcon(symbol, *this));
    row->setData(0, Qt::AccessibleTextRole, item.title());
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_rows.emplace_back(row, item);
    return row;
}

void SidebarView::setLabel(QTreeWidgetItem* row, QWidget* label)
{
    row->setIcon(0, QIcon());
    row->setData(0, sidebarDetail::DrawnByLabelRole, true);
    row->setSizeHint(0, QSize(0, label->sizeHint().height()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_list->setItemWidget(row, 0, label);
}

QPushButton* SidebarView::addButton(QTreeWidgetItem* group, const QString& title)
{
    auto* row = new QTreeWidgetItem(group);
    row->setFlags(Qt::ItemIsEnabled);
    auto* button = new QPushButton(sidebarDetail::symbolIcon(QStringLiteral("plus.circle"), *this), title);
    button->setObjectName(
        title == QStringLiteral("Add Key") ? QStringLiteral("addKeyButton") : QStringLiteral("addLockButton"));
    button->setAccessibleName(title);
    TertiaryButtonStyle::apply(button);
    m_list->setItemWidget(row, 0, button);
    return button;
}

void SidebarView::clearGroup(QTreeWidgetItem* group)
{
    std::erase_if(m_rows, [group](const auto& row) { return row.first->parent() == group; });
    qDeleteAll(group->takeChildren());
}

void SidebarView::fillKeys()
{
    if (!m_keysGroup) {
        return;
    }
    const QScopedValueRollback<bool> updating(m_updating, true);
    clearGroup(m_keysGroup);
    // The renames of the keys listed now; a refill forgets those of the keys listed before.
    delete m_keyWatch;
    m_keyWatch = new QObject(this);
    for (const std::shared_ptr<Key>& key : m_user->keys()) {
        QTreeWidgetItem* row = addRow(m_keysGroup, SidebarItem::forKey(key, key->name()), QStringLiteral("key"));
        setLabel(row, new SidebarKeyLabel(key));
        // A rename shows at once; the row keeps its identity (the serial), so its selection stays.
        connect(key.get(), &Key::nameChanged, m_keyWatch, [this, row, weakKey = std::weak_ptr<Key>(key)] {
            const std::shared_ptr<Key> renamed = weakKey.lock();
            const auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto& r) { return r.first == row; });
            if (!renamed || it == m_rows.end()) {
                return;
            }
            row->setText(0, renamed->name());
            row->setData(0, Qt::AccessibleTextRole, renamed->name());
            it->second = SidebarItem::forKey(renamed, renamed->name());
        });
    }
    QPushButton* addKey = addButton(m_keysGroup, QStringLiteral("Add Key"));
    connect(addKey, &QPushButton::clicked, this, [this] {
        if (!m_appManager) {
            return;
        }
        // The type first: the onboarding sheet reads it when it is built, as soon as it shows.
        m_appManager->setOnboardingType(OnboardingType::addKey(m_user->email()));
        m_appManager->setShowOnboarding(true);
    });
    showSelection();
}

void SidebarView::fillLocks()
{
    if (!m_locksGroup) {
        return;
    }
    const QScopedValueRollback<bool> updating(m_updating, true);
    clearGroup(m_locksGroup);
    for (const std::shared_ptr<Lock>& lock : m_user->locks()) {
        QTreeWidgetItem* row = addRow(m_locksGroup, SidebarItem::forLock(lock, lock->name()), QStringLiteral("lock"));
        setLabel(row, new SidebarLockLabel(lock, m_keys));
    }
    QPushButton* addLock = addButton(m_locksGroup, QStringLiteral("Add Lock"));
    connect(addLock, &QPushButton::clicked, this, [this] {
        if (!m_appManager) {
            return;
        }
        m_appManager->setOnboardingType(OnboardingType::addLock(m_user->email()));
        m_appManager->setShowOnboarding(true);
    });
    showSelection();
}

void SidebarView::setSelection(const std::optional<SidebarItem>& selection)
{
    m_selection = selection;
    showSelection();
}

void SidebarView::showSelection()
{
    const QScopedValueRollback<bool> updating(m_updating, true);
    QTreeWidgetItem* selected = nullptr;
    if (m_selection) {
        const auto it = std::find_if(
            m_rows.begin(), m_rows.end(), [this](const auto& row) { return row.second == *m_selection; });
        if (it != m_rows.end()) {
            selected = it->first;
        }
    }
    if (selected) {
        m_list->setCurrentItem(selected);
    } else {
        m_list->clearSelection();
    }
    markSelectedLabels();
}

void SidebarView::markSelectedLabels()
{
    for (const auto& [row, item] : m_rows) {
        if (QWidget* label = m_list->itemWidget(row, 0)) {
            if (auto* lockable = label->findChild<LockableLabel*>()) {
                lockable->setSelected(row->isSelected());
            }
            if (auto* centering = label->findChild<CenteringLabel*>()) {
                centering->setSelected(row->isSelected());
            }
        }
    }
}

void SidebarView::rowSelected()
{
    if (m_updating) {
        return;
    }
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const auto it = std::find_if(
        m_rows.begin(), m_rows.end(), [row = selected.constFirst()](const auto& r) { return r.first == row; });
    if (it == m_rows.end()) {
        return;
    }
    m_selection = it->second;
    Q_EMIT selectionChanged(m_selection);
}

} // namespace quillmar
