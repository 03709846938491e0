#include "app/MainWindow/ui/MainToolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/MainWindowKeys.h"
#include "app/MainWindow/MainWindowLayout.h"
#include "app/MainWindow/PasswordCommandKeys.h"
#include "app/Shell/ShellKeys.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectSorter.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

// Toolbar and menu identifiers, as object names.
constexpr QStringView ToolbarAddPasswordItem = u"addPasswordItem";
constexpr QStringView ToolbarEditPasswordItem = u"editPasswordItem";
constexpr QStringView ToolbarSharePasswordItem = u"sharePasswordItem";
constexpr QStringView ToolbarSortPasswordItem = u"sortPasswordItem";
constexpr QStringView ToolbarPasswordMenuItem = u"passwordMenuItem";
constexpr QStringView ToolbarSearchFieldItem = u"searchFieldItem";
constexpr QStringView ToolbarContentSeparatorItem = u"contentSeparatorItem";

QIcon toolbarIcon(const QString& symbol, const QWidget* reference)
{
    const QColor tint = reference ? reference->palette().color(QPalette::ButtonText) : QColor(Qt::black);
    return QIcon(IconRegistry::symbol(symbol, QSize(18, 18), tint));
}

QWidget* flexibleSpace()
{
    auto* space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

MainToolbar::MainToolbar(MainPasswordListViewModel* model, std::shared_ptr<platform::SettingsStore> standardDefaults,
    NotificationCenter& center, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(std::move(standardDefaults))
    , m_center(center)
{
    m_keyToolbar = makeToolbar(QStringLiteral("key"));
    // Tinted like the other symbols of the bars it sits in, not drawn black on the dark bar.
    m_toggleSidebar
        = new QAction(toolbarIcon(QStringLiteral("sidebar.left"), m_keyToolbar), tr("Toggle Sidebar"), this);
    m_toggleSidebar->setObjectName(QStringLiteral("toggleSidebar"));
    connect(m_toggleSidebar, &QAction::triggered, this, &MainToolbar::toggleSidebarRequested);
    m_keyToolbar->addAction(m_toggleSidebar);
    m_keyToolbar->addSeparator();
    buildPasswordToolbar();
    // A toolbar's own buttons take no focus: on this desktop Tab is how a keyboard reaches them.
    for (QWidget* stop : tabStops()) {
        stop->setFocusPolicy(Qt::TabFocus);
    }
}

QList<QWidget*> MainToolbar::tabStops() const
{
    QList<QWidget*> stops;
    if (m_keyToolbar) {
        stops.append(m_keyToolbar->widgetForAction(m_toggleSidebar));
    }
    if (m_passwordToolbar) {
        stops += { m_passwordToolbar->widgetForAction(m_toggleSidebar), m_passwordToolbar->widgetForAction(m_add),
            m_sortButton, m_passwordToolbar->widgetForAction(m_edit), m_passwordToolbar->widgetForAction(m_share),
            m_moreButton, m_search };
    }
    stops.removeAll(nullptr);
    return stops;
}

QToolBar* MainToolbar::shownToolbar() const
{
    QMainWindow* window = m_window;
    if (!window) {
        return nullptr;
    }
    for (QToolBar* bar : { m_passwordToolbar.data(), m_keyToolbar.data() }) {
        if (bar && bar->parent() == window) {
            return bar;
        }
    }
    return nullptr;
}

MainToolbar::~MainToolbar()
{
    detach();
    for (QToolBar* bar : { m_passwordToolbar.data(), m_keyToolbar.data() }) {
        if (bar && !bar->parent()) {
            delete bar;
        }
    }
}

QToolBar* MainToolbar::makeToolbar(const QString& identifier)
{
    auto* toolbar = new QToolBar;
    toolbar->setObjectName(identifier);
    toolbar->setAccessibleName(identifier == u"key" ? tr("Key Toolbar") : tr("Password Toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(18, 18));
    toolbar->toggleViewAction()->setEnabled(false);
    toolbar->hide();
    return toolbar;
}

void MainToolbar::buildPasswordToolbar()
{
    QToolBar* bar = m_passwordToolbar = makeToolbar(QStringLiteral("password"));
    bar->addAction(m_toggleSidebar);
    bar->addSeparator();

    m_add = bar->addAction(toolbarIcon(QStringLiteral("plus"), bar), tr("Add Password"));
    m_add->setObjectName(ToolbarAddPasswordItem.toString());
    connect(m_add, &QAction::triggered, this, [this] { post(ShellNotifications::addPassword, false); });
    bar->addWidget(flexibleSpace());

    m_sortMenu = new QMenu(tr("Sort Password"), bar);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    QAction* header = m_sortMenu->addAction(tr("Sort By"));
    header->setData(-1);
    header->setEnabled(false);
    auto* group = new QActionGroup(m_sortMenu);
    group->setExclusive(true);
    int tag = 0;
    for (const VaultObjectSorter::SortOption option : allCases<VaultObjectSorter::SortOption>()) {
        QAction* entry = m_sortMenu->addAction(enumText(option));
        entry->setCheckable(true);
        entry->setData(tag++);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this,
            [this, option] { m_defaults->setValue(MainWindowSettings::sortOption, rawValue(option).toString()); });
    }
    connect(m_sortMenu, &QMenu::aboutToShow, this, &MainToolbar::checkStoredSortOption);
    m_sortButton = new QToolButton(bar);
    m_sortButton->setObjectName(ToolbarSortPasswordItem.toString());
    m_sortButton->setIcon(toolbarIcon(QStringLiteral("arrow.up.and.down.text.horizontal"), bar));
    m_sortButton->setAccessibleName(tr("Sort Password"));
    m_sortButton->setToolTip(tr("Sort Password"));
    m_sortButton->setMenu(m_sortMenu);
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    bar->addWidget(m_sortButton);
    bar->addSeparator()->setObjectName(ToolbarContentSeparatorItem.toString());
    bar->addWidget(flexibleSpace());

    m_edit = bar->addAction(toolbarIcon(QStringLiteral("pencil"), bar), tr("Edit Password"));
    m_edit->setObjectName(ToolbarEditPasswordItem.toString());
    connect(m_edit, &QAction::triggered, this, [this] { post(PasswordCommandNotifications::editPassword, true); });
    m_share = bar->addAction(toolbarIcon(QStringLiteral("square.and.arrow.up"), bar), tr("Share Password"));
    m_share->setObjectName(ToolbarSharePasswordItem.toString());
    connect(m_share, &QAction::triggered, this, [this] { post(PasswordCommandNotifications::sharePassword, true); });

    m_passwordMenu = new QMenu(tr("Password Menu"), bar);
    m_passwordMenu->setObjectName(QStringLiteral("passwordMenu"));
    // The one entry is destructive: red, whichever of its two titles it shows, in the shade that reads
    // on the menu; highlighted, it takes the highlight's text colour, as red does not read on that.
    m_passwordMenu->setStyleSheet(QStringLiteral("QMenu::item { color: %1; } QMenu::item:selected { color: %2; }")
                                      .arg(colorOf(ColorName::red).name(), colorOf(ColorName::primary).name()));
    m_delete = m_passwordMenu->addAction(MainWindowLayout::deleteItemTitle(std::nullopt));
    m_delete->setObjectName(QStringLiteral("deletePassword"));
    connect(m_delete, &QAction::triggered, this, [this] { post(PasswordCommandNotifications::deletePassword, true); });
    connect(m_passwordMenu, &QMenu::aboutToShow, this, [this] {
        const std::shared_ptr<VaultObject>& selected = m_model->shownObject();
        m_delete->setText(
            MainWindowLayout::deleteItemTitle(selected ? std::optional<bool>(selected->isShared()) : std::nullopt));
    });
    m_moreButton = new QToolButton(bar);
    m_moreButton->setObjectName(ToolbarPasswordMenuItem.toString());
    m_moreButton->setIcon(toolbarIcon(QStringLiteral("ellipsis.circle"), bar));
    m_moreButton->setAccessibleName(tr("Password Menu"));
    m_moreButton->setToolTip(tr("Password Menu"));
    m_moreButton->setMenu(m_passwordMenu);
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_moreButton);

    m_search = new QLineEdit(bar);
    m_search->setObjectName(ToolbarSearchFieldItem.toString());
    m_search->setAccessibleName(tr("Search"));
    m_search->setPlaceholderText(tr("Search"));
    // The glass only marks the field; a screen reader still hears a button there, named so.
    m_search->addAction(toolbarIcon(QStringLiteral("magnifyingglass"), bar), QLineEdit::LeadingPosition)
        ->setText(tr("Search"));
    // The clearing mark is one of the application's symbols, not the desktop theme's (which a session
    // may lack, and whose dark mark does not read on the dark field); it shows while there is text.
    QAction* clear = m_search->addAction(toolbarIcon(QStringLiteral("xmark.circle"), bar), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setText(tr("Clear Search"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(
        m_search, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    m_search->setMaximumWidth(240);
    m_search->setText(m_model->searchText());
    // Every edit, clearing included (the clear button empties the field), is the list's search text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->setSearchText(text); });
    bar->addWidget(m_search);
}

void MainToolbar::checkStoredSortOption()
{
    const auto stored = VaultObjectSorter::storedSortOption(m_defaults->value(MainWindowSettings::sortOption));
    const auto options = allCases<VaultObjectSorter::SortOption>();
    for (QAction* entry : m_sortMenu->actions()) {
        const int tag = entry->data().toInt();
        if (tag >= 0 && tag < int(options.size())) {
            entry->setChecked(options[tag] == stored);
        }
    }
}

void MainToolbar::post(QStringView name, bool withItem)
{
    m_center.post(name.toString(), withItem ? m_model->shownObject().get() : nullptr);
}

void MainToolbar::attach(QMainWindow* window)
{
    if (m_window == window) {
        update();
        return;
    }
    detach();
    m_window = window;
    if (window) {
        m_windowTitle = window->windowTitle();
    }
    update();
}

void MainToolbar::detach()
{
    // While the window is torn down (the split view goes with it) it is no longer a main window: it
    // can no longer be asked to remove a toolbar, and takes its toolbars with it.
    QMainWindow* window = m_window;
    m_window = nullptr;
    if (!window) {
        return;
    }
    for (QToolBar* bar : { m_passwordToolbar.data(), m_keyToolbar.data() }) {
        if (bar && bar->parent() == window) {
            window->removeToolBar(bar);
            bar->setParent(nullptr);
            bar->hide();
        }
    }
    window->setWindowTitle(m_windowTitle);
    window->setAccessibleName(QString());
}

void MainToolbar::update()
{
    const std::shared_ptr<VaultObject>& selected = m_model->shownObject();
    const auto items = MainWindowLayout::toolbarItems(selected
            ? std::optional<MainWindowLayout::ItemPermissions>({ selected->canEdit(), selected->canShare() })
            : std::nullopt);
    m_edit->setEnabled(items.edit);
    m_share->setEnabled(items.share);
    m_moreButton->setEnabled(items.more);
    m_delete->setEnabled(items.more);
    QMainWindow* window = m_window;
    if (!window) {
        return;
    }
    const MainWindowLayout::ToolbarChoice choice = MainWindowLayout::toolbar(m_model->selection());
    QToolBar* wanted = choice.toolbar == MainWindowLayout::Toolbar::password ? m_passwordToolbar : m_keyToolbar;
    QToolBar* other = wanted == m_passwordToolbar ? m_keyToolbar : m_passwordToolbar;
    if (other && other->parent() == window) {
        window->removeToolBar(other);
        other->setParent(nullptr);
        other->hide();
    }
    if (wanted && wanted->parent() != window) {
        window->addToolBar(Qt::TopToolBarArea, wanted);
        wanted->show();
    }
    // Hidden title: the toolbar's own items say where the user is. A screen reader still names the
    // window as the window manager does, by the title it had.
    window->setWindowTitle(choice.titleVisible ? m_windowTitle : QString());
    window->setAccessibleName(choice.titleVisible ? QString() : m_windowTitle);
}

void MainToolbar::focusSearch()
{
    if (m_search->isVisible()) {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    }
}

} // namespace quillmar
