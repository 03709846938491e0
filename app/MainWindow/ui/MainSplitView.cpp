#include "app/MainWindow/ui/MainSplitView.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/KeyDetailView.h"
#include "app/KeysScreens/ui/LockControlView.h"
#include "app/KeysScreens/ui/LockDetailView.h"
#include "app/KeysScreens/ui/SidebarKeyLabel.h"
#include "app/KeysScreens/ui/SidebarLockLabel.h"
#include "app/MainWindow/MainWindowKeys.h"
#include "app/MainWindow/PasswordCommandKeys.h"
#include "core/Foundation/UserIdBox.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "base/QMLogger.h"
#include "core/Foundation/DetachedTask.h"
#include "app/MainWindow/ui/SidebarView.h"
#include "app/Shell/ui/TabContainer.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ShellKeys.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/Account/User.h"
#include "core/DesignKit/NotificationObservation.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lock.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"
#include "core/PasswordScreens/ui/LoadingPasswordView.h"
#include "core/Vault/VaultObject.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

constexpr int SplitListMinimumWidth = 210;
constexpr int SplitListIdealWidth = 250;
constexpr int SplitDetailMinimumWidth = 320;
constexpr int SplitDetailIdealWidth = 480;

// The splitter's layout as the settings keep it.
const platform::SettingKey<QString> SplitLayoutKey { MainWindowSettings::splitViewAutosaveName, QString() };

// Runs the list model's restore for the placeholder's password prompt; the prompt reports failures.
QCoro::Task<> restoreVaultAccessFor(QPointer<MainPasswordListViewModel> model, LoginResponse login)
{
    if (!model) {
        co_return;
    }
    auto task = model->restoreVaultAccess(std::move(login));
    co_await task;
}

} // namespace

MainSplitView::MainSplitView(std::shared_ptr<User> user, Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_environment(std::move(environment))
    , m_keysScreens(m_environment.keysScreens ? m_environment.keysScreens() : KeysScreensServices {})
{
    Q_ASSERT_X(m_environment.makeItemDetail, "MainSplitView", "needs an item detail builder");
    setObjectName(QStringLiteral("mainSplitView"));
    m_model = new MainPasswordListViewModel(m_user, m_environment.list, this);
    m_toolbar = new MainToolbar(m_model, m_environment.standardDefaults, m_environment.center, this);
    // The toolbar sits in the window, outside this view: its Tab (and the search field's Down and
    // Return into the list) come back here.
    for (QWidget* stop : m_toolbar->tabStops()) {
        stop->installEventFilter(this);
    }
    UninstallerAlert::Services uninstaller;
    if (m_environment.uninstaller) {
        uninstaller = m_environment.uninstaller();
    } else {
        uninstaller.standardDefaults = m_environment.standardDefaults;
        uninstaller.userStore = &m_environment.appManager.userStore();
    }
    m_uninstaller = new UninstallerAlert(std::move(uninstaller), this);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(MainWindowSettings::splitViewAutosaveName.toString());
    m_splitter->setChildrenCollapsible(false);
    m_sidebarSlot = makeSlot(QStringLiteral("sidebarColumn"), int(Sizing::minSidebarWidth));
    m_listSlot = makeSlot(QStringLiteral("listColumn"), SplitListMinimumWidth);
    m_detailSlot = makeSlot(QStringLiteral("detailColumn"), SplitDetailMinimumWidth);
    m_splitter->setStretchFactor(2, 1);
    m_splitter->setSizes({ int(Sizing::idealSidebarWidth), SplitListIdealWidth, SplitDetailIdealWidth });
    const QString saved = m_environment.standardDefaults->value(SplitLayoutKey);
    if (!saved.isEmpty()) {
        m_splitter->restoreState(QByteArray::fromBase64(saved.toLatin1()));
    }
    connect(m_splitter, &QSplitter::splitterMoved, this, &MainSplitView::saveSplitterState);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // The sidebar and the list model hold the same selection, each told of the other's changes.
    m_sidebar = new SidebarView(m_user, m_environment.appManager, m_environment.standardDefaults, m_keysScreens);
    replaceContent(m_sidebarSlot, m_sidebarContent, m_sidebar);
    m_sidebarSlot->setFocusProxy(m_sidebar->list());
    m_sidebar->setSelection(m_model->sidebarSelection());
    connect(m_sidebar, &SidebarView::selectionChanged, m_model,
        [this](const std::optional<SidebarItem>& selection) { m_model->setSidebarSelection(selection); });
    connect(m_model, &MainPasswordListViewModel::sidebarSelectionChanged, m_sidebar,
        [this] { m_sidebar->setSelection(m_model->sidebarSelection()); });

    connect(m_model, &MainPasswordListViewModel::sidebarSelectionChanged, this, &MainSplitView::refresh);
    connect(m_model, &MainPasswordListViewModel::selectedObjectChanged, this, &MainSplitView::refresh);
    // A search or another list may leave the selected item out: the detail follows what the list shows.
    connect(m_model, &MainPasswordListViewModel::shownObjectChanged, this, &MainSplitView::refresh);
    connect(m_model, &PasswordListViewModel::stateChanged, this, &MainSplitView::refresh);
    connect(m_toolbar, &MainToolbar::toggleSidebarRequested, this,
        [this] { m_sidebarSlot->setVisible(!m_sidebarSlot->isVisible()); });

    NotificationCenter& center = m_environment.center;
    using NotificationObservation::onReceive;
    onReceive(center, ShellNotifications::addPassword.toString(), this,
        [this](const Notification& notification) { addPasswordRequested(notification); });
    onReceive(center, ShellNotifications::showUninstaller.toString(), this,
        [this](const Notification&) { presentUninstaller(); });
    // Ctrl+F is the Edit menu's "Search", which posts this.
    onReceive(center, PasswordCommandNotifications::searchPassword.toString(), this,
        [this](const Notification&) { m_toolbar->focusSearch(); });

    connect(&m_environment.appManager, &AppManager::showOnboardingChanged, this, &MainSplitView::followOnboardingFlag);
    refresh();
    if (m_environment.appManager.showOnboarding()) {
        followOnboardingFlag(true);
    }
}

MainSplitView::~MainSplitView()
{
    // No password command may act on an item of a window that is gone (a locked vault).
    if (m_environment.publishFocusedObject) {
        m_environment.publishFocusedObject(nullptr);
    }
    for (SheetHost* sheet : { m_addPasswordSheet.data(), m_onboardingSheet.data() }) {
        if (sheet) {
            sheet->dismiss();
        }
    }
}

QWidget* MainSplitView::makeSlot(const QString& name, int minimumWidth)
{
    auto* slot = new QWidget(m_splitter);
    slot->setObjectName(name);
    slot->setMinimumWidth(minimumWidth);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(slot);
    return slot;
}

void MainSplitView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_toolbar->attach(qobject_cast<QMainWindow*>(window()));
    // Once per window, with its user signed in: is the previous version still installed?
    if (!m_shownOnce) {
        m_shownOnce = true;
        runDetached(m_uninstaller->check(), QMLogger::generic(), QStringLiteral("The previous version's check"));
    }
}

void MainSplitView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    detachFromWindow();
}

void MainSplitView::detachFromWindow()
{
    m_toolbar->detach();
}

void MainSplitView::refresh()
{
    refreshList();
    refreshDetail();
    m_listSlot->setVisible(!m_model->isListColumnCollapsed());
    m_toolbar->update();
    if (m_environment.publishFocusedObject) {
        m_environment.publishFocusedObject(m_model->shownObject());
    }
}

void MainSplitView::refreshList()
{
    const MainWindowLayout::ListColumn kind = MainWindowLayout::listColumn(m_model->selection());
    if (m_listKind == kind) {
        return;
    }
    m_listKind = kind;
    QWidget* content = nullptr;
    switch (kind) {
    case MainWindowLayout::ListColumn::empty:
        content = new QWidget;
        content->setObjectName(QStringLiteral("emptyListColumn"));
        break;
    case MainWindowLayout::ListColumn::home:
        content = makeHome();
        break;
    case MainWindowLayout::ListColumn::list:
        content = new PasswordListColumn(m_model, m_environment.standardDefaults);
        break;
    }
    replaceContent(m_listSlot, m_listContent, content);
}

QWidget* MainSplitView::makeHome()
{
    HomeView::Services home = m_environment.homeServices ? m_environment.homeServices() : HomeView::Services {};
    home.center = &m_environment.center;
    home.clock = &m_environment.clock;
    home.opener = m_environment.opener;
    if (!home.detail.notifications) {
        home.detail.notifications = &m_environment.center;
    }
    if (!home.detail.source) {
        home.detail.source = m_environment.list.list.source;
    }
    if (!home.makeItemDetail) {
        home.makeItemDetail = m_environment.makeItemDetail;
    }
    AppManager* appManager = &m_environment.appManager;
    const KeysScreensServices keys = m_keysScreens;
    if (!home.sections.makeLockControl) {
        home.sections.makeLockControl = [appManager, keys](const std::shared_ptr<User>& user) -> QWidget* {
            return new LockControlView(user, *appManager, keys);
        };
    }
    if (!home.sections.makeKeyLabel) {
        home.sections.makeKeyLabel
            = [](const std::shared_ptr<Key>& key) -> QWidget* { return new SidebarKeyLabel(key); };
    }
    if (!home.sections.makeLockLabel) {
        home.sections.makeLockLabel
            = [keys](const std::shared_ptr<Lock>& lock) -> QWidget* { return new SidebarLockLabel(lock, keys); };
    }
    if (!home.makeKeyDetail) {
        home.makeKeyDetail = [appManager, keys](std::shared_ptr<User> user, std::shared_ptr<Key> key) -> QWidget* {
            return new KeyDetailView(std::move(user), std::move(key), {}, *appManager, keys);
        };
    }
    if (!home.makeLockDetail) {
        home.makeLockDetail = [appManager, keys](std::shared_ptr<User> user, std::shared_ptr<Lock> lock) -> QWidget* {
            return new LockDetailView(std::move(user), std::move(lock), {}, *appManager, keys);
        };
    }
    return HomeView::inContainer(m_user, std::move(home));
}

MainSplitView::DetailIdentity MainSplitView::detailIdentity() const
{
    using Detail = MainWindowLayout::DetailColumn;
    const Detail kind = MainWindowLayout::detailColumn(
        m_model->selection(), m_model->listHasItems(), m_model->shownObject() != nullptr);
    switch (kind) {
    case Detail::key:
        return { kind, m_model->sidebarSelection()->id(), m_model->sidebarSelection()->key().get() };
    case Detail::lock:
        return { kind, m_model->sidebarSelection()->id(), m_model->sidebarSelection()->lock().get() };
    case Detail::item:
        // Another object for the same id (a full reload) is another detail.
        return { kind, m_model->shownObject()->credId().uuidString(), m_model->shownObject().get() };
    case Detail::emptyForm:
    case Detail::loading:
        break;
    }
    return { kind, {}, nullptr };
}

void MainSplitView::refreshDetail()
{
    const DetailIdentity identity = detailIdentity();
    if (m_detailIdentity == identity) {
        return;
    }
    m_detailIdentity = identity;
    replaceContent(m_detailSlot, m_detailContent, makeDetail(identity));
}

QWidget* MainSplitView::makeDetail(const DetailIdentity& identity)
{
    using Detail = MainWindowLayout::DetailColumn;
    const QPointer<MainPasswordListViewModel> model(m_model);
    switch (identity.kind) {
    case Detail::key:
        return new KeyDetailView(
            m_user, m_model->sidebarSelection()->key(),
            [model] {
                if (model) {
                    model->setSidebarSelection(std::nullopt);
                }
            },
            m_environment.appManager, m_keysScreens);
    case Detail::lock:
        return new LockDetailView(
            m_user, m_model->sidebarSelection()->lock(),
            [model] {
                if (model) {
                    model->setSidebarSelection(std::nullopt);
                }
            },
            m_environment.appManager, m_keysScreens);
    case Detail::item: {
        // A delete clears the selection; the detail column then shows the empty form.
        auto deleted = [model] {
            if (model) {
                model->setSelectedObjectId(std::nullopt);
            }
        };
        return m_environment.makeItemDetail(m_model->shownObject(), m_user, deleted);
    }
    case Detail::loading: {
        QPointer<MainSplitView> self(this);
        return new LoadingPasswordView(
            m_model,
            [self] {
                if (self) {
                    self->presentAddPassword();
                }
            },
            [model](LoginResponse login) { return restoreVaultAccessFor(model, std::move(login)); },
            m_environment.networkClient);
    }
    case Detail::emptyForm:
        break;
    }
    auto* form = new QMForm;
    form->setObjectName(QStringLiteral("emptyDetail"));
    return form;
}

void MainSplitView::replaceContent(QWidget* slot, QPointer<QWidget>& current, QWidget* content)
{
    if (current) {
        current->hide();
        current->deleteLater();
    }
    current = content;
    slot->layout()->addWidget(content);
    // Shown now, not at the next turn of the event loop as a layout shows a widget it takes: a
    // scroll area inside would otherwise be laid out after the window's next paint, which would show
    // it one frame with scroll bars it does not need, then lay it out and paint it again.
    content->show();
    slot->setFocusProxy(content);
}

bool MainSplitView::focusNextPrevChild(bool next)
{
    return moveFocusAlongColumns(next) || QWidget::focusNextPrevChild(next);
}

bool MainSplitView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && m_toolbar->tabStops().contains(static_cast<QWidget*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            return moveFocusAlongColumns(next);
        }
        // Down from the search field goes into the results; Return there chooses the first one.
        const bool down = key->key() == Qt::Key_Down;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* column = qobject_cast<PasswordListColumn*>(m_listContent.data());
        if (watched == m_toolbar->searchField() && key->modifiers() == Qt::NoModifier && (down || enter) && column
            && m_listSlot->isVisible() && column->listView()) {
            column->listView()->enterFromAbove();
            if (enter) {
                column->listView()->chooseCurrentRow();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MainSplitView::moveFocusAlongColumns(bool next)
{
    // Sidebar, list, detail, then the toolbar's buttons and search field, round and round; within a column its
    // controls in the window's focus order. Worked out at each press rather than set once: a column's
    // controls come and go (an item's "Shared with" rows arrive after it shows), and the toolkit puts
    // a widget that joins the window at the end of the window's focus order, not with its column.
    QWidget* const columns[] = { m_sidebarContent, m_listSlot->isVisible() ? m_listContent.data() : nullptr,
        m_detailContent, m_toolbar->shownToolbar() };
    constexpr int Columns = int(std::size(columns));
    const auto columnOf = [&columns](const QWidget* widget) {
        for (int i = 0; i < Columns; ++i) {
            if (columns[i] && (columns[i] == widget || columns[i]->isAncestorOf(widget))) {
                return i;
            }
        }
        return -1;
    };
    const auto takesTab = [](const QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() && widget->isEnabled()
            && !widget->focusProxy();
    };
    QList<QWidget*> stops[Columns];
    QWidget* const top = window();
    for (QWidget* widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain()) {
        if (const int column = columnOf(widget); column >= 0 && widget != columns[column] && takesTab(widget)) {
            stops[column].append(widget);
        }
    }
    // The toolbar's controls in the order they stand in, left to right: the search field last.
    std::stable_sort(stops[Columns - 1].begin(), stops[Columns - 1].end(), [](const QWidget* a, const QWidget* b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    QList<QWidget*> cycle;
    for (int i = 0; i < Columns; ++i) {
        if (stops[i].isEmpty() && columns[i] && takesTab(columns[i])) {
            stops[i].append(columns[i]);
        }
        cycle += stops[i];
    }
    QWidget* const focused = QApplication::focusWidget();
    const int column = focused ? columnOf(focused) : -1;
    if (cycle.isEmpty() || column < 0) {
        return false;
    }
    const qsizetype count = cycle.size();
    qsizetype at = cycle.indexOf(focused);
    if (at < 0) {
        // Inside a column but on none of its stops (a control only a click focuses): on from the
        // column's last stop, or back from its first, as if it stood there.
        qsizetype before = 0;
        for (int i = 0; i < column; ++i) {
            before += stops[i].size();
        }
        at = next ? before + stops[column].size() - 1 : before;
    }
    QWidget* const target = cycle[((at + (next ? 1 : -1)) % count + count) % count];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Brought into sight, as the toolkit does for Tab within a scroll area: Shift+Tab from the search
    // field lands on the last control of a long item.
    for (QWidget* ancestor = target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor)) {
            area->ensureWidgetVisible(target);
        }
    }
    return true;
}

void MainSplitView::addPasswordRequested(const Notification& notification)
{
    // The browser bridge names the account its request was made for: another account's request is
    // not this window's.
    if (const auto* box = qobject_cast<const UserIdBox*>(notification.object.data())) {
        if (box->id() != m_user->id()) {
            return;
        }
    }
    m_model->setAddingPasswordURL(MainWindowLayout::addingPasswordURL(notification.userInfo));
    presentAddPassword();
}

void MainSplitView::presentAddPassword()
{
    if (m_addPasswordSheet) {
        return;
    }
    const std::optional<QString> url = m_model->addingPasswordURL();
    const std::optional<QStringList> domains = url ? std::optional<QStringList>(QStringList { *url }) : std::nullopt;
    const QPointer<MainPasswordListViewModel> model(m_model);
    auto* content = new AddPasswordView(m_user, domains, AppContext(AppContext::Main {}), m_environment.forms,
        [model](std::shared_ptr<VaultObject> added) {
            if (model) {
                model->setAddingPasswordURL(std::nullopt);
                model->setSelectedObjectId(added->credId());
            }
        });
    m_addPasswordSheet
        = QMSheet::present(this, content, m_environment.center, m_environment.clock, m_environment.opener, [model] {
              if (model) {
                  model->setAddingPasswordURL(std::nullopt);
              }
          });
    // Esc and the close button go through the form's Cancel, which asks before edits are lost.
    m_addPasswordSheet->setCancelButton(content->cancelButton());
    connect(content, &AddPasswordView::dismissRequested, m_addPasswordSheet.data(), &QDialog::accept);
}

void MainSplitView::followOnboardingFlag(bool show)
{
    if (!show) {
        if (m_onboardingSheet) {
            m_onboardingSheet->close();
        }
        return;
    }
    if (m_onboardingSheet) {
        return;
    }
    // The flow is read now, when the sheet is built: the opener sets it before showing.
    OnboardingServices services
        = m_environment.onboardingServices ? m_environment.onboardingServices() : OnboardingServices {};
    services.windowOpener = m_environment.opener;
    auto* content = new OnboardingNavigationView(m_environment.appManager.onboardingType(), nullptr, services);
    AppManager* appManager = &m_environment.appManager;
    m_onboardingSheet = QMSheet::present(this, content, m_environment.center, m_environment.clock, m_environment.opener,
        [appManager] { appManager->setShowOnboarding(false); });
    connect(content, &OnboardingNavigationView::dismissRequested, m_onboardingSheet, &SheetHost::close);
}

void MainSplitView::presentUninstaller()
{
    m_uninstaller->setShowAlert(true);
}

void MainSplitView::saveSplitterState()
{
    m_environment.standardDefaults->setValue(SplitLayoutKey, QString::fromLatin1(m_splitter->saveState().toBase64()));
}

} // namespace quillmar
