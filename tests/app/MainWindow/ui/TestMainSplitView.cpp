#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QListView>
#include <QScrollBar>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/MainWindow/MainWindowKeys.h"
#include "app/Composition/MainWindowServices.h"
#include "core/Foundation/UserIdBox.h"
#include "app/MainWindow/ui/MainBranchView.h"
#include "core/PasswordEditing/ui/PasswordProtectedView.h"
#include "app/KeysScreens/ui/KeyDetailView.h"
#include "app/KeysScreens/ui/SidebarKeyLabel.h"
#include "app/MainWindow/ui/HomeView.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "core/PasswordScreens/AddPasswordViewModel.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "app/MainWindow/ui/SidebarView.h"
#include "app/Shell/AppManager.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ColorName.h"
#include "core/KeyDevices/Fob.h"
#include "tests/support/DrawnContrast.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/ui/LoadingPasswordView.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/StoreListSource.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using Objects = PasswordListViewModel::Objects;
using Permission = VaultUser::PermissionOptions;

namespace {

UserId splitUserId()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

std::shared_ptr<VaultObject> splitItem(const QString& title, Permission permission = Permission::owner)
{
    auto object = VaultObject::make(splitUserId(), u"user"_qs, u"pw"_qs);
    object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
    object->setUsers({ VaultUser(splitUserId(), u"ann@example.com"_qs, u"Ann"_qs, permission) });
    return object;
}

// The item detail a host builds: it keeps the item it was built for and what to call after a delete.
class RecordingItemDetail : public QWidget {
public:
    RecordingItemDetail(std::shared_ptr<VaultObject> builtFor, std::function<void()> afterDelete)
        : object(std::move(builtFor))
        , deleted(std::move(afterDelete))
    {
        // Like an item's real detail, it has a control of its own: a column without one is no stop.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QPushButton(u"Edit"_qs));
    }

    const std::shared_ptr<VaultObject> object;
    const std::function<void()> deleted;
};

RecordingItemDetail* itemDetail(const MainSplitView* view)
{
    return dynamic_cast<RecordingItemDetail*>(view->detailContent());
}

// The item the detail column shows; none when it shows something else.
std::shared_ptr<VaultObject> detailItem(const MainSplitView* view)
{
    const RecordingItemDetail* detail = itemDetail(view);
    return detail ? detail->object : nullptr;
}

} // namespace

// The password window in the "main" window: columns and their identities, the splitter, the
// toolbar and its menus, search, the sheets, the gate hand-over, keyboard.
class TestMainSplitView : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<AppManager> m_appManager;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<test::ManualClock> m_clock;
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::shared_ptr<test::StoreListSource> m_source;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_focused;
    int m_published = 0;
    std::unique_ptr<QMainWindow> m_window;

    MainSplitView::Environment environment()
    {
        MainPasswordListViewModel::Services list;
        list.list.source = m_source;
        list.list.notifications = m_center.get();
        list.list.settings = std::make_shared<platform::MemorySettingsStore>(u"group"_qs);
        list.list.timeZone = QTimeZone::utc();
        list.userStore = m_container->resolve(ServiceKeys::userStore);
        return { list, m_defaults, m_container->resolve(ServiceKeys::networkClient), *m_appManager, *m_center, *m_clock,
            nullptr,
            [this](std::shared_ptr<VaultObject> object) {
                m_focused = std::move(object);
                ++m_published;
            },
            {},
            [](std::shared_ptr<VaultObject> object, std::shared_ptr<User>, std::function<void()> deleted) -> QWidget* {
                return new RecordingItemDetail(std::move(object), std::move(deleted));
            } };
    }

    MainSplitView* openSplitView(const Objects& objects)
    {
        m_source->store = std::make_shared<VaultObjectStore>(objects, splitUserId(), m_cache);
        m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(u"main"_qs);
        m_window->setWindowTitle(u"Quillmar"_qs);
        auto* view = new MainSplitView(m_user, environment());
        m_window->setCentralWidget(view);
        m_window->resize(1100, 700);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            qWarning("The window was not exposed");
        }
        return view;
    }

    QToolBar* shownToolbar() const
    {
        const auto bars = m_window->findChildren<QToolBar*>();
        for (QToolBar* bar : bars) {
            if (bar->parent() == m_window.get() && bar->isVisible()) {
                return bar;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        test::ShellDoubles().installAll(*m_container);
        m_container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                return std::make_shared<ScriptedVaultSessionManager>();
            });
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<test::ManualClock>();
        m_defaults = std::make_shared<platform::MemorySettingsStore>(u"standard"_qs);
        m_source = std::make_shared<test::StoreListSource>();
        m_cache = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, splitUserId(), {});
        m_focused.reset();
        m_published = 0;
    }

    void cleanup()
    {
        m_window.reset();
        m_appManager.reset();
        m_container.reset();
    }

    void theSplitterHoldsThreeColumnsAndKeepsItsLayout()
    {
        MainSplitView* view = openSplitView({ splitItem(u"Alpha"_qs) });
        QSplitter* splitter = view->splitter();
        QCOMPARE(splitter->objectName(), u"MacSplitView"_qs);
        QCOMPARE(splitter->count(), 3);
        QCOMPARE(view->sidebarColumn()->minimumWidth(), 200);
        QCOMPARE(view->listColumn()->minimumWidth(), 210);
        QCOMPARE(view->detailColumn()->minimumWidth(), 320);
        QVERIFY(view->listColumn()->isVisible());
        QVERIFY(qobject_cast<PasswordListColumn*>(view->listContent()));

        splitter->setSizes({ 300, 260, 540 });
        Q_EMIT splitter->splitterMoved(300, 1);
        QVERIFY(!m_defaults->value(platform::SettingKey<QString> { u"MacSplitView", {} }).isEmpty());
        const QList<int> saved = splitter->sizes();
        m_window.reset();
        MainSplitView* again = openSplitView({ splitItem(u"Alpha"_qs) });
        QCOMPARE(again->splitter()->sizes().first(), saved.first());
    }

    void columnsFollowTheSelectionAndKeepTheirIdentity()
    {
        const auto alpha = splitItem(u"Alpha"_qs);
        MainSplitView* view = openSplitView({ alpha, splitItem(u"Beta"_qs) });
        MainPasswordListViewModel* model = view->model();
        QCOMPARE(view->detailContent()->objectName(), u"emptyDetail"_qs);

        model->setSelectedObjectId(alpha->credId());
        QPointer<QWidget> detail = view->detailContent();
        // Shown and laid out at once, before the window next paints.
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->geometry(), view->detailColumn()->contentsRect());
        QCOMPARE(detailItem(view), alpha);
        QCOMPARE(m_focused, alpha);
        model->setSelectedObjectId(alpha->credId());
        QCOMPARE(view->detailContent(), detail.data());

        // A full reload with another object for the same id builds the detail anew.
        auto reloaded = std::make_shared<VaultObject>(
            splitUserId(), alpha->credId(), alpha->users(), alpha->decryptedVaultRawObject(), alpha->aesKey());
        m_source->store = std::make_shared<VaultObjectStore>(Objects { reloaded }, splitUserId(), m_cache);
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_VERIFY(view->detailContent() != detail.data());
        QCOMPARE(detailItem(view), reloaded);
        QCOMPARE(m_focused, reloaded);

        // A delete from the detail clears the selection: the empty form, and no item for the commands.
        itemDetail(view)->deleted();
        QCOMPARE(model->selectedObjectId(), std::nullopt);
        QCOMPARE(view->detailContent()->objectName(), u"emptyDetail"_qs);
        QCOMPARE(m_focused, nullptr);

        // A key: no list, the key's detail; the home screen: home in the list, the empty form.
        auto fob = std::make_shared<Fob>(u"Blue"_qs, splitUserId(), *SerialNumber::fromString(u"B1:00:00:00:00:01"_qs),
            EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0, FirmwareVersion(731));
        m_user->addKey(fob);
        model->setSidebarSelection(SidebarItem::forKey(fob, fob->name()));
        QVERIFY(!view->listColumn()->isVisible());
        QVERIFY(qobject_cast<KeyDetailView*>(view->detailContent()));
        model->setSidebarSelection(MainPasswordListViewModel::listEntry(SidebarTileKind::home));
        QVERIFY(view->listContent()->findChild<HomeView*>());
        // The home screen's key rows are the sidebar's key labels.
        QVERIFY(view->listContent()->findChild<SidebarKeyLabel*>());
        QCOMPARE(view->detailContent()->objectName(), u"emptyDetail"_qs);
        QVERIFY(view->listColumn()->isVisible());
    }

    // An item deleted while selected (here, or on another computer) leaves nothing selected: the
    // empty form, not the item below it, which the list's row removal alone would select.
    void anItemThatGoesTakesTheSelectionWithIt()
    {
        const auto alps = splitItem(u"Alps"_qs);
        const auto amber = splitItem(u"Amber"_qs);
        MainSplitView* view = openSplitView({ splitItem(u"Alpha"_qs), alps, amber });
        PasswordListView* list = static_cast<PasswordListColumn*>(view->listContent())->listView();
        QAbstractItemView* rows = list->itemView();
        QTRY_VERIFY(rows->viewport()->isVisible());
        const QModelIndex alpsRow = list->adapter()->index(list->adapter()->rowOf(alps->credId()).value());
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(alpsRow).center());
        QCOMPARE(detailItem(view), alps);

        m_source->store->deleteObject(*alps);
        m_center->post(VaultSessionNotifications::updateVaultObjects.toString(), m_user.get(),
            { { VaultSessionNotifications::credIdsKey.toString(), QVariant::fromValue(QList { alps->credId() }) } });
        QTRY_VERIFY(!list->adapter()->rowOf(alps->credId()));
        QCOMPARE(view->detailContent()->objectName(), u"emptyDetail"_qs);
        QCOMPARE(m_focused, nullptr);
        QVERIFY(view->model()->selectedObjectId() != amber->credId());
        QVERIFY(!rows->currentIndex().isValid());
        QVERIFY(!list->selection());
    }

    // A search or another list that leaves the selected item out empties the detail (and the toolbar
    // and the password commands with it); the item comes back with the list that shows it.
    void theDetailShowsOnlyAnItemTheListShows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sidebar");
        QTest::newRow("search without a result") << u"zzz"_qs << QString();
        QTest::newRow("search finding another item") << u"bet"_qs << QString();
        QTest::newRow("favourites without it") << QString() << u"favorites"_qs;
        QTest::newRow("shared without it") << QString() << u"shared"_qs;
    }
    void theDetailShowsOnlyAnItemTheListShows()
    {
        QFETCH(QString, search);
        QFETCH(QString, sidebar);
        const auto alpha = splitItem(u"Alpha"_qs);
        MainSplitView* view = openSplitView({ alpha, splitItem(u"Beta"_qs) });
        MainPasswordListViewModel* model = view->model();
        model->setSelectedObjectId(alpha->credId());
        QCOMPARE(detailItem(view), alpha);
        QVERIFY(view->toolbar()->editAction()->isEnabled());

        if (!search.isEmpty()) {
            QTest::keyClicks(view->toolbar()->searchField(), search);
        } else {
            model->setSidebarSelection(MainPasswordListViewModel::listEntry(
                sidebar == u"favorites" ? SidebarTileKind::favorites : SidebarTileKind::shared));
        }
        QCOMPARE(view->detailContent()->objectName(), u"emptyDetail"_qs);
        QCOMPARE(m_focused, nullptr);
        QVERIFY(!view->toolbar()->editAction()->isEnabled());
        QCOMPARE(model->selectedObjectId(), std::optional(alpha->credId()));

        if (!search.isEmpty()) {
            view->toolbar()->searchField()->clear();
        } else {
            model->setSidebarSelection(MainPasswordListViewModel::listEntry(SidebarTileKind::allItems));
        }
        QCOMPARE(detailItem(view), alpha);
        QCOMPARE(m_focused, alpha);
    }

    // A row's label is padded 16 points on the left and the right: its letter icon starts 16 in, its
    // title 38 further, a favourite's star ends 16 short of the right edge; the line under a row that
    // is not its section's last still starts 48 in.
    void aRowsLabelIsPaddedSixteenPoints()
    {
        // The application's palette: light text on the dark rows.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        const auto alpha = splitItem(u"Alpha"_qs);
        const auto amber = splitItem(u"Amber"_qs);
        amber->toggleFavorite();
        MainSplitView* view = openSplitView({ alpha, amber });
        PasswordListView* list = static_cast<PasswordListColumn*>(view->listContent())->listView();
        QAbstractItemView* rows = list->itemView();
        QTRY_VERIFY(rows->viewport()->isVisible());
        const QImage drawn = rows->viewport()->grab().toImage();
        const QColor container = colorOf(ColorName::containerColor);
        // The first column from `from` on, in `line`, drawn in anything but the row's fill.
        const auto firstInk = [&](int line, int from, int to) {
            for (int x = from; x < to; ++x) {
                if (!test::nearColour(drawn.pixelColor(x, line), container, 12)) {
                    return x;
                }
            }
            return -1;
        };
        const QRect row = rows->visualRect(list->adapter()->index(list->adapter()->rowOf(alpha->credId()).value()));
        QCOMPARE(firstInk(row.center().y(), row.left(), row.right()), row.left() + 16);
        // The texts: the title and the user name under it, both where every label's title starts.
        int texts = -1;
        for (int y = row.top() + 4; y <= row.bottom() - 4; ++y) {
            const int x = firstInk(y, row.left() + 16 + 24 + 1, row.right());
            texts = x >= 0 && (texts < 0 || x < texts) ? x : texts;
        }
        QVERIFY2(texts >= row.left() + 54 && texts <= row.left() + 56, qPrintable(QString::number(texts)));
        QVERIFY(test::nearColour(drawn.pixelColor(row.left() + 47, row.bottom()), container, 2));
        QVERIFY(!test::nearColour(drawn.pixelColor(row.left() + 48, row.bottom()), container, 2));

        const QRect starred = rows->visualRect(list->adapter()->index(list->adapter()->rowOf(amber->credId()).value()));
        int starEnd = -1;
        for (int x = starred.right(); x > starred.center().x() && starEnd < 0; --x) {
            for (int y = starred.top(); y < starred.bottom(); ++y) {
                if (test::nearColour(drawn.pixelColor(x, y), colorOf(ColorName::yellow), 40)) {
                    starEnd = x;
                    break;
                }
            }
        }
        QVERIFY2(starEnd >= starred.right() - 16 - 2 && starEnd <= starred.right() - 16,
            qPrintable(QString::number(starEnd)));
    }

    void anEmptyVaultShowsThePlaceholderAndCollapsesTheList()
    {
        MainSplitView* view = openSplitView({});
        QVERIFY(!view->listColumn()->isVisible());
        QVERIFY(qobject_cast<LoadingPasswordView*>(view->detailContent()));
    }

    void theToolbarFollowsTheSelection()
    {
        // The application's palette, set before any window as the application sets it.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        const auto own = splitItem(u"Own"_qs);
        const auto shared = splitItem(u"Shared"_qs, Permission(1));
        MainSplitView* view = openSplitView({ own, shared });
        MainToolbar* toolbar = view->toolbar();
        QCOMPARE(shownToolbar(), toolbar->passwordToolbar());
        QCOMPARE(m_window->windowTitle(), QString());
        QVERIFY(!toolbar->editAction()->isEnabled());
        QVERIFY(!toolbar->shareAction()->isEnabled());
        QVERIFY(!toolbar->moreButton()->isEnabled());

        view->model()->setSelectedObjectId(own->credId());
        QVERIFY(toolbar->editAction()->isEnabled());
        QVERIFY(toolbar->shareAction()->isEnabled());
        QVERIFY(toolbar->moreButton()->isEnabled());
        Q_EMIT toolbar->passwordMenu()->aboutToShow();
        QCOMPARE(toolbar->deleteAction()->text(), u"Delete Password...    "_qs);

        view->model()->setSelectedObjectId(shared->credId());
        QVERIFY(!toolbar->editAction()->isEnabled());
        QVERIFY(!toolbar->shareAction()->isEnabled());
        Q_EMIT toolbar->passwordMenu()->aboutToShow();
        QCOMPARE(toolbar->deleteAction()->text(), u"Remove Share..."_qs);

        // The entry reads in red on the menu, and still reads while it is the highlighted one.
        QMenu* menu = toolbar->passwordMenu();
        menu->popup(toolbar->moreButton()->mapToGlobal(QPoint(0, toolbar->moreButton()->height())));
        QTRY_VERIFY(menu->isVisible());
        // Inside the menu's frame.
        const QRect entry = menu->actionGeometry(toolbar->deleteAction()).adjusted(3, 3, -3, -3);
        QImage drawn = menu->grab().toImage();
        QVERIFY(test::nearColour(test::drawnTextColour(drawn, entry), colorOf(ColorName::red)));
        QVERIFY(test::drawnContrast(drawn, entry) >= 4.5);
        menu->setActiveAction(toolbar->deleteAction());
        drawn = menu->grab().toImage();
        QVERIFY(test::drawnContrast(drawn, entry) >= 4.5);
        menu->hide();

        int deletes = 0;
        QObject* deleted = nullptr;
        const ObservationToken token
            = m_center->observe(u"com.quillmar.deletePassword"_qs, this, [&](const Notification& notification) {
                  ++deletes;
                  deleted = notification.object.data();
              });
        toolbar->deleteAction()->trigger();
        QTRY_COMPARE(deletes, 1);
        QCOMPARE(deleted, shared.get());

        view->model()->setSidebarSelection(std::nullopt);
        QCOMPARE(shownToolbar(), toolbar->keyToolbar());
        QCOMPARE(m_window->windowTitle(), u"Quillmar"_qs);
        QCOMPARE(toolbar->keyToolbar()->actions().size(), 2);
    }

    void everyToolbarControlHasItsName()
    {
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs) });
        MainToolbar* toolbar = view->toolbar();
        QCOMPARE(toolbar->addAction()->text(), u"Add Password"_qs);
        QCOMPARE(toolbar->sortButton()->accessibleName(), u"Sort Password"_qs);
        QCOMPARE(toolbar->shareAction()->text(), u"Share Password"_qs);
        QCOMPARE(toolbar->editAction()->text(), u"Edit Password"_qs);
        QCOMPARE(toolbar->moreButton()->accessibleName(), u"Password Menu"_qs);
        QCOMPARE(toolbar->searchField()->accessibleName(), u"Search"_qs);
        for (QWidget* child : toolbar->passwordToolbar()->findChildren<QWidget*>()) {
            if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
                QVERIFY2(!child->accessibleName().isEmpty() || !child->toolTip().isEmpty()
                        || qobject_cast<QToolButton*>(child),
                    qPrintable(child->objectName()));
            }
        }
    }

    // On the application's dark bars every symbol, the sidebar button's included, stands out.
    void everyToolbarSymbolReadsOnItsBar()
    {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs) });
        MainToolbar* toolbar = view->toolbar();
        for (QToolBar* bar : { toolbar->keyToolbar(), toolbar->passwordToolbar() }) {
            QList<QIcon> icons;
            for (QAction* action : bar->actions()) {
                if (!action->icon().isNull()) {
                    icons.append(action->icon());
                }
            }
            // The bar's own buttons and the search field's marks; the overflow arrow is the style's.
            for (QToolButton* button : bar->findChildren<QToolButton*>()) {
                if (!button->icon().isNull() && button->objectName() != u"qt_toolbar_ext_button") {
                    icons.append(button->icon());
                }
            }
            QVERIFY(!icons.isEmpty());
            const QColor background = bar->palette().color(QPalette::Window);
            for (const QIcon& icon : std::as_const(icons)) {
                const QImage drawn = icon.pixmap(QSize(18, 18)).toImage();
                QVERIFY2(test::drawnContrast(drawn, drawn.rect(), background) >= 3.0, qPrintable(bar->objectName()));
            }
        }
    }

    void theSortMenuChecksTheStoredOptionAndResortsTheList()
    {
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs), splitItem(u"B"_qs) });
        QMenu* menu = view->toolbar()->sortMenu();
        QStringList titles;
        for (QAction* entry : menu->actions()) {
            titles.append(entry->text());
        }
        QCOMPARE(titles,
            (QStringList { "Sort By", "Title", "Date Created", "Date Updated", "Frequently Used", "Recently Used" }));
        QVERIFY(!menu->actions().first()->isEnabled());
        const auto checked = [menu] {
            QStringList on;
            for (QAction* entry : menu->actions()) {
                if (entry->isChecked()) {
                    on.append(entry->text());
                }
            }
            return on;
        };
        Q_EMIT menu->aboutToShow();
        QCOMPARE(checked(), QStringList { "Title" });

        QPointer<PasswordListView> before = static_cast<PasswordListColumn*>(view->listContent())->listView();
        menu->actions().at(2)->trigger();
        QCOMPARE(m_defaults->value(MainWindowSettings::sortOption), u"created"_qs);
        QVERIFY(before.isNull() || before->isHidden());
        QCOMPARE(view->model()->sortOption(), VaultObjectSorter::SortOption::created);
        m_defaults->setValue(MainWindowSettings::sortOption, u"Date Updated"_qs); // a label is not a raw value
        Q_EMIT menu->aboutToShow();
        QCOMPARE(checked(), QStringList { "Title" });
    }

    // The list made anew for another order shows the selected item whole, below the month header
    // pinned over the list, not under it.
    void afterASortChangeTheSelectedRowIsClearOfThePinnedHeader()
    {
        Objects objects;
        for (int i = 0; i < 40; ++i) {
            auto object = splitItem(u"Site %1"_qs.arg(i, 2, 10, QChar(u'0')));
            // Ten a month, over four months.
            object->setMeta({ VaultMeta(VaultMeta::CreatedAt(
                QDateTime(QDate(2023, 8 + i / 10, 1 + i % 10), QTime(12, 0), QTimeZone::utc()))) });
            objects.append(object);
        }
        MainSplitView* view = openSplitView(objects);
        const std::shared_ptr<VaultObject> selected = objects[14];
        view->model()->setSelectedObjectId(selected->credId());
        const auto column = static_cast<PasswordListColumn*>(view->listContent());

        view->toolbar()->sortMenu()->actions().at(2)->trigger(); // Date Created
        QCOMPARE(view->model()->sortOption(), VaultObjectSorter::SortOption::created);
        PasswordListView* list = column->listView();
        const QWidget* viewport = list->itemView()->viewport();
        QTRY_VERIFY(viewport->isVisible() && viewport->height() > 300);
        const QModelIndex index = list->adapter()->index(list->adapter()->rowOf(selected->credId()).value());
        QCOMPARE(list->itemView()->currentIndex(), index);
        const auto clear = [&] {
            const QRect row = list->itemView()->visualRect(index);
            const int top = list->stickyHeader()->isVisible() ? list->stickyHeader()->geometry().bottom() + 1 : 0;
            return row.top() >= top && row.bottom() < viewport->height();
        };
        QTRY_VERIFY2(clear(),
            qPrintable(u"row %1..%2, header %3"_qs.arg(list->itemView()->visualRect(index).top())
                           .arg(list->itemView()->visualRect(index).bottom())
                           .arg(list->stickyHeader()->isVisible() ? list->stickyHeader()->geometry().bottom() : -1)));
        // The list had to scroll for it: the row is not simply in the first screenful.
        QVERIFY(list->itemView()->verticalScrollBar()->value() > 0);
    }

    void searchWritesTheSearchTextAndTheSearchCommandFocusesIt()
    {
        MainSplitView* view = openSplitView({ splitItem(u"Alpha"_qs), splitItem(u"Beta"_qs) });
        QLineEdit* search = view->toolbar()->searchField();
        // Ctrl+F: the Edit menu's "Search" posts the command the window follows.
        view->listContent()->setFocus();
        m_center->post(u"com.quillmar.searchPassword"_qs);
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClicks(search, u"alp"_qs);
        QCOMPARE(view->model()->searchText(), u"alp"_qs);
        QCOMPARE(view->model()->filteredObjects().size(), 1);
        // The field's own clearing mark, shown only while there is text, empties the search.
        auto* clear = search->findChild<QAction*>(u"clearSearch"_qs);
        QVERIFY(clear && clear->isVisible());
        QToolButton* mark = nullptr;
        for (QToolButton* button : search->findChildren<QToolButton*>()) {
            if (button->defaultAction() == clear) {
                mark = button;
            }
        }
        QVERIFY(mark && mark->isVisible());
        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(search->text(), QString());
        QCOMPARE(view->model()->searchText(), QString());
        QVERIFY(!clear->isVisible());
    }

    void addRequestsOpenTheSheetForThisUserOnly()
    {
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs) });
        UserIdBox other(*UserId::fromString(u"5c4d3e2f-1a0b-4c9d-8e7f-6a5b4c3d2e11"));
        m_center->post(u"com.quillmar.addPassword"_qs, &other, { { u"url"_qs, u"https://elsewhere.example"_qs } });
        QCoreApplication::processEvents();
        QVERIFY(!view->addPasswordSheet());

        UserIdBox own(splitUserId());
        m_center->post(u"com.quillmar.addPassword"_qs, &own, { { u"url"_qs, u"https://shop.example"_qs } });
        QTRY_VERIFY(view->addPasswordSheet());
        QCOMPARE(view->model()->addingPasswordURL(), std::optional<QString>(u"https://shop.example"_qs));
        auto* form = qobject_cast<AddPasswordView*>(view->addPasswordSheet()->content());
        QVERIFY(form);
        QCOMPARE(form->viewModel().component().web.size(), 1);
        QCOMPARE(form->viewModel().component().web.first().navigateUrl(), u"https://shop.example"_qs);
        view->addPasswordSheet()->reject();
        QTRY_VERIFY(!view->addPasswordSheet());
        QVERIFY(!view->model()->addingPasswordURL());

        m_center->post(u"com.quillmar.addPassword"_qs, nullptr, { { u"url"_qs, 7 } });
        QTRY_VERIFY(view->addPasswordSheet());
        QVERIFY(!view->model()->addingPasswordURL());
    }

    void escClosesAnUnchangedAddSheetAndAsksForAChangedOne()
    {
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs) });
        UserIdBox own(splitUserId());
        const auto sheetForm = [&] {
            m_center->post(u"com.quillmar.addPassword"_qs, &own, {});
            QCoreApplication::processEvents();
            return view->addPasswordSheet() ? qobject_cast<AddPasswordView*>(view->addPasswordSheet()->content())
                                            : nullptr;
        };
        AddPasswordView* form = sheetForm();
        QVERIFY(form);
        QTest::keyClick(form->form()->titleField(), Qt::Key_Escape);
        QTRY_VERIFY(!view->addPasswordSheet());

        form = sheetForm();
        QVERIFY(form);
        QTest::keyClicks(form->form()->titleField(), u"Shop"_qs);
        QTest::keyClick(form->form()->titleField(), Qt::Key_Escape);
        QTRY_VERIFY(form->cancelButton()->confirmation());
        QCOMPARE(form->cancelButton()->confirmation()->text(), u"You'll lose your changes to this item."_qs);
        form->cancelButton()->confirmation()->findChild<QPushButton*>(u"keepEditingButton"_qs)->click();
        QTRY_VERIFY(!form->cancelButton()->confirmation());
        QVERIFY(view->addPasswordSheet());
        QCOMPARE(form->viewModel().component().title, u"Shop"_qs);

        // The window's close button goes the same way as Esc.
        view->addPasswordSheet()->close();
        QTRY_VERIFY(form->cancelButton()->confirmation());
        QVERIFY(view->addPasswordSheet());
        form->cancelButton()->confirmation()->findChild<QPushButton*>(u"discardChangesButton"_qs)->click();
        QTRY_VERIFY(!view->addPasswordSheet());
    }

    void theOnboardingSheetReadsItsFlowWhenBuilt()
    {
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs) });
        m_appManager->openOnboarding(OnboardingType::addKey(u"ann@example.com"_qs));
        QTRY_VERIFY(view->onboardingSheet());
        auto* onboarding = view->onboardingSheet()->findChild<OnboardingNavigationView*>();
        QVERIFY(onboarding);
        QCOMPARE(onboarding->viewModel()->onboardingType(), OnboardingType::addKey(u"ann@example.com"_qs));
        QVERIFY(!onboarding->isShowingSplash());
        view->onboardingSheet()->reject();
        QTRY_VERIFY(!m_appManager->showOnboarding());
        QTRY_VERIFY(!view->onboardingSheet());
    }

    // "Add Key..." and "Manage Accounts..." open the flow in a sheet of at least 500 × 500, whose
    // "Close" ends it from any depth.
    void closeEndsTheOnboardingSheet()
    {
        MainSplitView* view = openSplitView({ splitItem(u"A"_qs) });
        m_appManager->openOnboarding(OnboardingType::manageAccounts());
        SheetHost* sheet = view->onboardingSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->width() >= 500 && sheet->height() >= 500);
        auto* onboarding = sheet->findChild<OnboardingNavigationView*>();
        onboarding->viewModel()->push(OnboardingNavigationViewModel::Destination::AddAccount {});
        sheet->findChild<QAbstractButton*>(u"navigationClose"_qs)->click();
        QVERIFY(!m_appManager->showOnboarding());
        QTRY_VERIFY(!view->onboardingSheet());
    }

    // With no selection the focused list is on a row all the same (the first, or the one last chosen):
    // Return or Space chooses it, and from then on the arrows walk the items, wrapping; Left and Right
    // do nothing. Home, End and letters choose an item too.
    void theKeyboardChoosesFromTheListWithoutAClick()
    {
        const auto a = splitItem(u"Alpha"_qs);
        const auto b = splitItem(u"Bravo"_qs);
        const auto c = splitItem(u"Charlie"_qs);
        MainSplitView* view = openSplitView({ a, b, c });
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        PasswordListView* list = static_cast<PasswordListColumn*>(view->listContent())->listView();
        QListView* rows = list->itemView();
        MainPasswordListViewModel* model = view->model();
        rows->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->currentRow(), a->credId());

        QTest::keyClick(rows, Qt::Key_Down);
        QVERIFY(!model->selectedObjectId());
        QTest::keyClick(rows, Qt::Key_Return);
        QCOMPARE(model->selectedObjectId(), a->credId());
        QCOMPARE(detailItem(view), a);
        QCOMPARE(QApplication::focusWidget(), rows);

        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(model->selectedObjectId(), c->credId());
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(model->selectedObjectId(), a->credId());
        QTest::keyClick(rows, Qt::Key_Left);
        QTest::keyClick(rows, Qt::Key_Right);
        QCOMPARE(model->selectedObjectId(), a->credId());
        QTest::keyClick(rows, Qt::Key_End);
        QCOMPARE(model->selectedObjectId(), c->credId());
        QTest::keyClick(rows, Qt::Key_Home);
        QCOMPARE(model->selectedObjectId(), a->credId());
        QTest::keyClick(rows, Qt::Key_B);
        QCOMPARE(model->selectedObjectId(), b->credId());
        QCOMPARE(detailItem(view), b);

        // Once nothing is selected, the keyboard goes on from the item last chosen.
        model->setSelectedObjectId(std::nullopt);
        QVERIFY(!list->selection());
        view->toolbar()->searchField()->setFocus(Qt::TabFocusReason);
        rows->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->currentRow(), b->credId());
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(model->selectedObjectId(), b->credId());
    }

    // Down from the search field goes into the results, on the first; Return there chooses it.
    void fromTheSearchFieldIntoTheResults_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("down, then return in the list") << Qt::Key_Down;
        QTest::newRow("return in the field") << Qt::Key_Return;
    }

    void fromTheSearchFieldIntoTheResults()
    {
        QFETCH(Qt::Key, key);
        const auto a = splitItem(u"Alpha"_qs);
        const auto b = splitItem(u"Bravo"_qs);
        const auto c = splitItem(u"Brick"_qs);
        MainSplitView* view = openSplitView({ a, b, c });
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        PasswordListView* list = static_cast<PasswordListColumn*>(view->listContent())->listView();
        QLineEdit* search = view->toolbar()->searchField();
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(search, u"br"_qs);
        QTRY_VERIFY(!list->adapter()->rowOf(a->credId()));

        QTest::keyClick(search, key);
        QCOMPARE(QApplication::focusWidget(), list->itemView());
        QCOMPARE(list->currentRow(), b->credId());
        if (key == Qt::Key_Down) {
            QVERIFY(!view->model()->selectedObjectId());
            QTest::keyClick(list->itemView(), Qt::Key_Return);
        }
        QCOMPARE(view->model()->selectedObjectId(), b->credId());
        QCOMPARE(detailItem(view), b);
        QTest::keyClick(list->itemView(), Qt::Key_Down);
        QCOMPARE(view->model()->selectedObjectId(), c->credId());
    }

    // Tab goes round the sidebar, the list, the detail and then the toolbar, button by button in the
    // order they stand in (those for an item only while they apply), ending on the search field.
    void tabCyclesSidebarListDetailToolbar()
    {
        const auto a = splitItem(u"Alpha"_qs);
        MainSplitView* view = openSplitView({ a });
        view->model()->setSelectedObjectId(a->credId());
        QWidget* sidebar = view->sidebarColumn()->focusProxy();
        QVERIFY(sidebar);
        sidebar->setFocus();
        QTRY_VERIFY(sidebar->hasFocus());
        QWidget* list = static_cast<PasswordListColumn*>(view->listContent())->listView()->itemView();
        // Through the sidebar's own controls (its add buttons), then on to the list.
        for (int i = 0; i < 5 && view->sidebar()->isAncestorOf(QApplication::focusWidget()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(view->detailContent()->isAncestorOf(QApplication::focusWidget())
            || QApplication::focusWidget() == view->detailContent());

        MainToolbar* toolbar = view->toolbar();
        QToolBar* bar = toolbar->passwordToolbar();
        const QList<QWidget*> expected { bar->widgetForAction(toolbar->toggleSidebarAction()),
            bar->widgetForAction(toolbar->addAction()), toolbar->sortButton(),
            bar->widgetForAction(toolbar->editAction()), bar->widgetForAction(toolbar->shareAction()),
            toolbar->moreButton(), toolbar->searchField() };
        QList<QWidget*> reached;
        for (int i = 0; i < int(expected.size()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        QCOMPARE(reached, expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(view->sidebar()->isAncestorOf(QApplication::focusWidget()));
        // And back: Shift+Tab from the sidebar's first stop is on the search field, then the "…" menu.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), toolbar->searchField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), toolbar->moreButton());

        // Space on a focused button presses it: "+" opens the add-password sheet.
        bar->widgetForAction(toolbar->addAction())->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(view->addPasswordSheet());
    }

    // A key's detail is a scrolling form: Tab goes from one of its controls to the next, never
    // stopping on the form's scroll area, which has nothing to do with the keyboard.
    void tabThroughAKeysDetailStopsOnlyOnItsControls()
    {
        MainSplitView* view = openSplitView({ splitItem(u"Alpha"_qs) });
        auto fob = std::make_shared<Fob>(u"Blue"_qs, splitUserId(), *SerialNumber::fromString(u"B1:00:00:00:00:01"_qs),
            EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0, FirmwareVersion(731));
        m_user->addKey(fob);
        view->model()->setSidebarSelection(SidebarItem::forKey(fob, fob->name()));
        QWidget* detail = view->detailContent();
        QVERIFY(qobject_cast<KeyDetailView*>(detail));
        QWidget* sidebar = view->sidebarColumn()->focusProxy();
        sidebar->setFocus();
        QTRY_VERIFY(sidebar->hasFocus());
        for (int i = 0; i < 5 && view->sidebar()->isAncestorOf(QApplication::focusWidget()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QWidget* freeze = detail->findChild<QWidget*>(u"freezeToggle"_qs);
        QStringList stops;
        bool freezeReached = false;
        for (int i = 0; i < 20 && detail->isAncestorOf(QApplication::focusWidget()); ++i) {
            QWidget* stop = QApplication::focusWidget();
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(stop), stop->metaObject()->className());
            stops << stop->objectName();
            freezeReached = freezeReached || stop == freeze || freeze->isAncestorOf(stop);
            QTest::keyClick(stop, Qt::Key_Tab);
        }
        QVERIFY2(freezeReached, qPrintable(stops.join(u", "_qs)));
        QCOMPARE(stops.first(), u"keyNameRow"_qs);
        QCOMPARE(stops.last(), u"deleteKeyButton"_qs);
    }

    void aLockDestroysTheWindowAndAPasswordOpensANewOne()
    {
        const auto a = splitItem(u"Alpha"_qs);
        a->toggleFavorite(); // listed under the favourites the window is left on
        m_source->store = std::make_shared<VaultObjectStore>(Objects { a }, splitUserId(), m_cache);
        m_user->passwordConfirmed();
        m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(u"main"_qs);
        m_window->setWindowTitle(u"Quillmar"_qs);
        auto* branch = new MainBranchView(m_user, environment(), passwordGateDependencies(*m_container));
        m_window->setCentralWidget(branch);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QPointer<MainSplitView> first = branch->splitView();
        QVERIFY(first);
        first->model()->setSidebarSelection(MainPasswordListViewModel::listEntry(SidebarTileKind::favorites));
        first->model()->setSelectedObjectId(a->credId());
        QCOMPARE(m_focused, a);

        m_user->invalidateAuthenticationState();
        QTRY_VERIFY(first.isNull());
        QVERIFY(!branch->splitView());
        QVERIFY(branch->gate()->isVisible());
        QVERIFY(!shownToolbar());
        QCOMPARE(m_window->windowTitle(), u"Quillmar"_qs);
        QVERIFY(!m_focused);

        m_user->passwordConfirmed();
        QVERIFY(branch->splitView());
        QCOMPARE(branch->splitView()->model()->selection(), MainWindowLayout::Selection(SidebarItem::Kind::allItems));
        QTRY_VERIFY(shownToolbar());
    }

    // Pictures for a reviewer, only when QUILLMAR_SCREENSHOT_DIR names a folder.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            QSKIP("QUILLMAR_SCREENSHOT_DIR is not set");
        }
        const auto github = splitItem(u"GitHub"_qs);
        m_source->store = std::make_shared<VaultObjectStore>(
            Objects { github, splitItem(u"Amazon"_qs), splitItem(u"Bank"_qs), splitItem(u"Netflix"_qs, Permission(1)) },
            splitUserId(), m_cache);
        m_user->passwordConfirmed();
        m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(u"main"_qs);
        m_window->setWindowTitle(u"Quillmar"_qs);
        auto* branch = new MainBranchView(m_user, environment(), passwordGateDependencies(*m_container));
        m_window->setCentralWidget(branch);
        m_window->resize(1100, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        branch->splitView()->model()->setSelectedObjectId(github->credId());
        QCoreApplication::processEvents();
        QVERIFY(m_window->grab().save(folder + u"/main-signed-in.png"_qs));
        m_user->invalidateAuthenticationState();
        QCoreApplication::processEvents();
        QVERIFY(m_window->grab().save(folder + u"/main-gate-shut.png"_qs));
    }
};

QTEST_MAIN(TestMainSplitView)
#include "TestMainSplitView.moc"
