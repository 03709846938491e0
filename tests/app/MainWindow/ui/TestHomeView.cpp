#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "app/MainWindow/UserTileSets.h"
#include "app/MainWindow/ui/CustomizeTileView.h"
#include "app/MainWindow/ui/HomeView.h"
#include "app/MainWindow/ui/HomeViewPasswordDetailView.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "app/Shell/ui/TabContainer.h"
#include "app/Shell/ShellKeys.h"
#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/KeysScreens/ui/KeyListView.h"
#include "app/KeysScreens/ui/KeyTabView.h"
#include "app/KeysScreens/ui/LockTabView.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/Windows/ui/MainTabView.h"
#include "core/Analytics/AppTracker.h"
#include "platform/UsageAnalytics/memory/MemoryUsageAnalytics.h"
#include "core/Foundation/ServiceContainer.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ShellDoubles.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/FavoriteIcon.h"
#include "core/PasswordScreens/WebsiteIconLoading.h"
#include "core/PasswordScreens/ui/WebsiteIcon.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/PlaceholderView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMList.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/Fob.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/StoreListSource.h"

using namespace quillmar;
using Kind = HomeViewTileKind;

namespace {

const QString AnnText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

UserId ann()
{
    return *UserId::fromString(AnnText);
}

QStringList texts(const QWidget* parent, const QString& objectName)
{
    QStringList result;
    for (const QLabel* label : parent->findChildren<QLabel*>(objectName)) {
        result.append(label->text());
    }
    return result;
}

QStringList sectionHeaders(const HomeView& view)
{
    QStringList headers;
    for (const HomeSectionView* section : view.sections()) {
        if (section->section()) {
            headers.append(HomeSectionView::header(section->kind()));
        }
    }
    return headers;
}

// Every site's icon is plain red; the addresses asked are kept.
class RedIcons : public WebsiteIconLoading {
public:
    QStringList asked;

    QCoro::Task<std::optional<QImage>> image(QString url) override
    {
        asked.append(url);
        QImage icon(128, 128, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        co_return icon;
    }
    QCoro::Task<std::optional<QImage>> reloadImage(QString url) override { return image(std::move(url)); }
};

} // namespace

// The home screen: its sections by tile kind, the rows' pages, and the tile editor.
class TestHomeView : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<User> m_user;
    std::shared_ptr<test::StoreListSource> m_source;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<VaultObject> m_alpha;
    QList<std::shared_ptr<VaultObject>> m_detailsMade;
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<AppManager> m_appManager;

    HomeView::Services services()
    {
        HomeView::Services services;
        services.sections.cache = m_cache;
        services.sections.makeLockControl = [](const std::shared_ptr<User>&) {
            auto* control = new QLabel(u"lock control"_qs);
            control->setObjectName(u"lockControlView"_qs);
            return control;
        };
        services.userStore = m_userStore;
        services.center = m_center.get();
        services.clock = &Clock::system();
        services.detail = { m_source, m_center.get() };
        services.makeItemDetail
            = [this](std::shared_ptr<VaultObject> object, std::shared_ptr<User>, std::function<void()> deleted) {
                  m_detailsMade.append(object);
                  auto* button = new QPushButton(u"delete"_qs);
                  button->setObjectName(u"fakeDetail"_qs);
                  connect(button, &QPushButton::clicked, button, [deleted] { deleted(); });
                  return button;
              };
        return services;
    }

    // The tab layout's services over the shell's doubles, with the application manager its lock and
    // key lists take.
    MainTabView::Services tabServices(std::shared_ptr<platform::SettingsStore> defaults)
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        test::ShellDoubles().installAll(*m_container);
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
        MainTabView::Services tabs { std::move(defaults), services(), {}, *m_appManager, {} };
        tabs.passwords.list.source = m_source;
        tabs.passwords.list.notifications = m_center.get();
        tabs.passwords.list.settings = std::make_shared<platform::MemorySettingsStore>(u"group"_qs);
        tabs.keys.userStore = m_container->resolve(ServiceKeys::userStore);
        return tabs;
    }

    // Alpha: a favourite with every date, used three times; Beta: never used, no dates.
    void storeSummaries()
    {
        const auto summary = [](const QString& id, const QString& title, const QJsonObject& extra) {
            QJsonObject object { { "id", id }, { "title", title },
                { "username", QString(title.toLower() + u"@example.com"_qs) }, { "usageCount", 0 },
                { "isFavorited", false } };
            for (auto it = extra.begin(); it != extra.end(); ++it) {
                object.insert(it.key(), it.value());
            }
            return object;
        };
        const QJsonObject alpha = summary(m_alpha->credId().uuidString(), u"Alpha"_qs,
            { { "isFavorited", true }, { "usageCount", 3 }, { "imageIcon", "https://alpha.example.com/login" },
                { "createdAt", 86400.0 * 100 }, { "updatedAt", 86400.0 * 200 }, { "lastUsedAt", 86400.0 * 300 } });
        const QJsonObject beta = summary(LowercaseUUID().uuidString(), u"Beta"_qs, {});
        const QJsonArray items { alpha["id"], alpha, beta["id"], beta };
        m_keychain->putRaw(u"vaultObjectCache"_qs, QJsonDocument(QJsonArray { AnnText, items }).toJson());
        m_cache = std::make_shared<VaultObjectCache>(m_keychain);
    }

private Q_SLOTS:
    void init()
    {
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, ann(), {});
        m_source = std::make_shared<test::StoreListSource>();
        m_center = std::make_unique<NotificationCenter>();
        m_userStore = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_alpha = VaultObject::make(ann(), u"alpha@example.com"_qs, u"pw"_qs);
        m_detailsMade.clear();
        storeSummaries();
    }

    void cleanup()
    {
        m_appManager.reset();
        m_container.reset();
    }

    void sectionByKind_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("dateLines");
        QTest::addColumn<int>("stars");
        QTest::newRow("favourites") << Kind::favorites << QStringList { "Alpha" } << 0 << 1;
        QTest::newRow("frequently used") << Kind::frequentlyUsed << QStringList { "Alpha" } << 0 << 1;
        QTest::newRow("recently used") << Kind::recentlyUsed << QStringList { "Alpha" } << 1 << 1;
        QTest::newRow("recently created") << Kind::recentlyCreated << QStringList { "Alpha" } << 1 << 1;
        QTest::newRow("recently updated") << Kind::recentlyUpdated << QStringList { "Alpha" } << 1 << 1;
        QTest::newRow("keys without a key") << Kind::keys << QStringList {} << 0 << 0;
        QTest::newRow("locks without a lock") << Kind::locks << QStringList {} << 0 << 0;
        QTest::newRow("tips") << Kind::tips << QStringList {} << 0 << 0;
    }
    // What each kind lists; an empty list shows no section at all, not a bare header.
    void sectionByKind()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, rows);
        QFETCH(int, dateLines);
        QFETCH(int, stars);
        HomeSectionView view(m_user, kind, services().sections);
        QCOMPARE(view.section() != nullptr, !rows.isEmpty());
        if (rows.isEmpty()) {
            QVERIFY(view.isHidden());
            QVERIFY(view.findChildren<QLabel*>().isEmpty());
            return;
        }
        QCOMPARE(view.findChild<QLabel*>()->text(), enumText(kind));
        QCOMPARE(texts(&view, u"homeRowTitle"_qs), rows);
        QCOMPARE(view.findChildren<QLabel*>(u"homeRowDate"_qs).size(), dateLines);
        QCOMPARE(view.findChildren<FavoriteIcon*>().size(), rows.size());
        int shown = 0;
        for (const FavoriteIcon* icon : view.findChildren<FavoriteIcon*>()) {
            shown += icon->isFavorited() ? 1 : 0;
        }
        QCOMPARE(shown, stars);
        // Each row is a centring label: the site's picture in its column, the title after the gap.
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto* label = view.findChild<CenteringLabel*>();
        QVERIFY(label);
        QCOMPARE(view.findChild<QLabel*>(u"homeRowTitle"_qs)->mapTo(label, QPoint()).x(), 22 + 16);
    }

    void lockControlAndKeysFollowTheUser()
    {
        HomeSectionView control(m_user, Kind::lockControl, services().sections);
        QVERIFY(control.section());
        QVERIFY(control.findChild<QLabel*>(u"lockControlView"_qs));

        HomeSectionView keys(m_user, Kind::keys, services().sections);
        QVERIFY(!keys.section());
        auto fob = std::make_shared<Fob>(u"Blue"_qs, ann(), *SerialNumber::fromString(u"B1:00:00:00:00:01"_qs),
            EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0, FirmwareVersion(731));
        m_user->addKey(fob);
        QVERIFY(keys.section());
        QCOMPARE(keys.findChild<QPushButton*>(u"homeRow"_qs)->accessibleName(), u"Blue"_qs);
        m_user->setKeys({});
        QVERIFY(!keys.section());

        // Another user's home lists none of Ann's items.
        const auto bob = User::make(
            u"bob@example.com"_qs, u"Bob"_qs, *UserId::fromString(u"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"), {});
        HomeSectionView favourites(bob, Kind::favorites, services().sections);
        QVERIFY(!favourites.section());
    }

    // A row opens its own item's page, which waits for the item and shows the detail; deleting the
    // item goes back to the home view.
    void aRowOpensItsItemAndADeletionGoesBack()
    {
        std::unique_ptr<TabContainer> container(HomeView::inContainer(m_user, services()));
        NavigationStack* stack = container->navigationStack();
        auto* home = qobject_cast<HomeView*>(stack->root());
        QVERIFY(home);
        QPushButton* row = home->findChild<QPushButton*>(u"homeRow"_qs);
        QVERIFY(row);
        QCOMPARE(row->accessibleName(), u"Alpha"_qs);
        row->click();
        auto* page = qobject_cast<HomeViewPasswordDetailView*>(stack->currentPage());
        QVERIFY(page);
        QCOMPARE(page->viewModel()->item().id, m_alpha->credId());
        QCOMPARE(page->windowTitle(), QString());
        QCOMPARE(page->findChild<PlaceholderView*>()->findChild<QLabel*>()->text(), u"Loading passwords..."_qs);
        // The large indicator of a placeholder, not the small one of a button.
        QCOMPARE(page->findChild<ActivityIndicator*>()->size().height(), ActivityIndicator::LargeSide);
        // Not in the store yet: it waits, titled, for the user's next reload.
        QTRY_COMPARE(page->windowTitle(), u"Alpha"_qs);
        m_source->store
            = std::make_shared<VaultObjectStore>(QList<std::shared_ptr<VaultObject>> { m_alpha }, ann(), m_cache);
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(m_detailsMade, (QList<std::shared_ptr<VaultObject>> { m_alpha }));
        auto* detail = page->findChild<QPushButton*>(u"fakeDetail"_qs);
        QVERIFY(detail);
        detail->click();
        QVERIFY(stack->path().isEmpty());
        QCOMPARE(stack->currentPage(), home);
    }

    // The home is one plain list in its navigation stack: the sections are its rows in the stored
    // order with "Customize" last; a click selects nothing; a section that fills or empties later
    // takes or gives back its room; Tab walks the rows in order and brings "Customize" into view,
    // where Space opens the editor.
    void theHomeIsOnePlainList()
    {
        std::unique_ptr<TabContainer> container(HomeView::inContainer(m_user, services()));
        container->resize(420, 300);
        container->show();
        container->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(container.get()));
        auto* home = qobject_cast<HomeView*>(container->navigationStack()->root());
        QMList* list = home->list();
        QCOMPARE(list->selectionMode(), QAbstractItemView::NoSelection);
        QList<QVariant> tags;
        for (int row = 0; row < list->count(); ++row) {
            tags.append(list->item(row)->data(Qt::UserRole));
        }
        QList<QVariant> tiles;
        for (const auto& tile : homeTileSet(*m_user).usedTiles) {
            tiles.append(tile.id);
        }
        tiles.append(QVariant());
        QCOMPARE(tags, tiles);
        QVERIFY(qobject_cast<SectionFooterButton*>(list->itemWidget(list->item(list->count() - 1))));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(list->selectedItems().isEmpty());

        const QList<HomeSectionView*> sections = home->sections();
        const auto keys = std::find_if(sections.cbegin(), sections.cend(),
            [](const HomeSectionView* section) { return section->kind() == Kind::keys; });
        QListWidgetItem* keysRow = list->item(int(keys - sections.cbegin()));
        QVERIFY(list->visualItemRect(keysRow).height() <= 1);
        m_user->addKey(std::make_shared<Fob>(u"Blue"_qs, ann(), *SerialNumber::fromString(u"B1:00:00:00:00:01"_qs),
            EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0, FirmwareVersion(731)));
        // Every row is as tall as its section asks, the one that filled included.
        const auto rowsFit = [list] {
            for (int row = 0; row < list->count(); ++row) {
                if (list->visualItemRect(list->item(row)).height()
                    < list->itemWidget(list->item(row))->sizeHint().height()) {
                    return false;
                }
            }
            return true;
        };
        QTRY_VERIFY((*keys)->section() && (*keys)->section()->isVisible());
        QTRY_VERIFY(rowsFit());
        QVERIFY(list->visualItemRect(keysRow).height() > 1);
        m_user->setKeys({});
        QTRY_VERIFY(list->visualItemRect(keysRow).height() <= 1);

        // Every section redraws as the keys change, and the window keeps the keyboard.
        QCOMPARE(QApplication::activeWindow(), container.get());
        QTRY_VERIFY(std::all_of(sections.cbegin(), sections.cend(),
            [](const HomeSectionView* section) { return !section->section() || section->section()->isVisible(); }));
        QTRY_VERIFY(rowsFit());
        QList<QWidget*> rows;
        for (const HomeSectionView* section : sections) {
            if (!section->section()) {
                continue;
            }
            for (QPushButton* row : section->section()->findChildren<QPushButton*>(u"homeRow"_qs)) {
                rows.append(row);
            }
        }
        rows.append(home->customizeButton());
        rows.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reached { QApplication::focusWidget() };
        while (reached.size() < rows.size() && reached.last()) {
            QTest::keyClick(reached.last(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        QCOMPARE(reached, rows);
        const QRect customize(
            home->customizeButton()->mapTo(list->viewport(), QPoint(0, 0)), home->customizeButton()->size());
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QVERIFY(list->viewport()->rect().contains(customize));
        QTest::keyClick(home->customizeButton(), Qt::Key_Space);
        QVERIFY(home->customizeSheet());
        home->customizeSheet()->close();
        QTRY_VERIFY(!home->customizeSheet());

        // Return on a row opens its page, as Space and a click do.
        QTest::keyClick(rows.first(), Qt::Key_Return);
        QVERIFY(qobject_cast<HomeViewPasswordDetailView*>(container->navigationStack()->currentPage()));
    }

    // Rows show their site's icon from the loader (letters for a row without an address).
    void rowsShowTheirWebsiteIcons()
    {
        auto icons = std::make_shared<RedIcons>();
        HomeView::Services withIcons = services();
        withIcons.sections.icons.loader = icons;
        HomeView home(m_user, withIcons);
        home.resize(700, 600);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        const QList<WebsiteIcon*> shown = home.findChildren<WebsiteIcon*>();
        QVERIFY(!shown.isEmpty());
        QTRY_VERIFY(std::all_of(
            shown.cbegin(), shown.cend(), [](const WebsiteIcon* icon) { return icon->showsWebsiteImage(); }));
        QVERIFY(icons->asked.contains(u"https://alpha.example.com/login"_qs));
    }

    void aMissingItemShowsTheErrorAfterTheReload()
    {
        auto* model = new HomeViewPasswordDetailViewModel(
            m_user, VaultObjectCacheItem::make(*m_alpha, ann()), { m_source, m_center.get() });
        HomeViewPasswordDetailView page(model, {}, {});
        QTRY_COMPARE(model->state().kind(), HomeViewPasswordDetailViewModel::State::Kind::Loading);
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_VERIFY(page.findChild<QWidget*>(u"homeDetailError"_qs));
        QTRY_COMPARE(page.findChild<QWidget*>(u"homeDetailError"_qs)->findChild<QLabel*>()->text(),
            u"Error loading password for "_qs + m_alpha->title());
    }

    // A new user's home shows six kinds; the editor's "Done" writes the edited tiles (without the
    // hidden kinds) and saves; any other close keeps what is stored.
    void customizingTheTiles()
    {
        HomeView view(m_user, services());
        QCOMPARE(sectionHeaders(view),
            (QStringList { "Favorites", "Frequently Used", "Recently Used", "Recently Created", "Recently Updated" }));
        QCOMPARE(view.sections().size(), 6); // Keys: no key, no section
        const auto storedBefore = m_user->homeViewConfig().items.size();
        const int writesBefore = m_keychain->callCount(platform::MemoryKeychain::Call::Set);

        // Closed without "Done": nothing changes.
        view.customizeButton()->click();
        QVERIFY(view.customizeSheet());
        auto* editor = qobject_cast<CustomizeTileView*>(view.customizeSheet()->content());
        QCOMPARE(editor->windowTitle(), u"Customize Home"_qs);
        editor->removeTile(editor->tileSet().usedTiles[0].id);
        view.customizeSheet()->close();
        QTRY_VERIFY(!view.customizeSheet());
        QCOMPARE(m_user->homeViewConfig().items.size(), storedBefore);
        QCOMPARE(m_keychain->callCount(platform::MemoryKeychain::Call::Set), writesBefore);

        // Every tile removed: only "Customize" is left.
        view.customizeButton()->click();
        editor = qobject_cast<CustomizeTileView*>(view.customizeSheet()->content());
        QCOMPARE(editor->includedItems()->count(), 6);
        const auto* form = editor->findChild<QMForm*>();
        QVERIFY(form && form->isAncestorOf(editor->includedItems()) && form->isAncestorOf(editor->moreItems()));
        while (!editor->tileSet().usedTiles.isEmpty()) {
            editor->includedItems()
                ->itemWidget(editor->includedItems()->item(0))
                ->findChild<QToolButton*>(u"removeTile"_qs)
                ->click();
        }
        QCOMPARE(editor->moreItems()->count(), 6);
        // Added back, a tile lands last.
        editor->moreItems()->itemWidget(editor->moreItems()->item(5))->findChild<QToolButton*>(u"addTile"_qs)->click();
        editor->moreItems()->itemWidget(editor->moreItems()->item(0))->findChild<QToolButton*>(u"addTile"_qs)->click();
        QCOMPARE(editor->tileSet().usedTiles[0].kind, Kind::keys);
        QCOMPARE(editor->tileSet().usedTiles[1].kind, Kind::favorites);
        editor->doneButton()->click();
        QTRY_VERIFY(!view.customizeSheet());
        QCOMPARE(sectionHeaders(view), (QStringList { "Favorites" }));
        QCOMPARE(m_user->homeViewConfig().items.size(), 6);
        for (const auto& tile : m_user->homeViewConfig().items) {
            QVERIFY(tile.kind != Kind::tips && tile.kind != Kind::lockControl && tile.kind != Kind::locks);
        }
        QVERIFY(m_keychain->callCount(platform::MemoryKeychain::Call::Set) > writesBefore);
    }

    // The editor's sections are a form's: each shows every one of its rows without a scroll bar of its
    // own, and a section without rows shows its header alone.
    void theEditorsSectionsShowEveryRow()
    {
        HomeView view(m_user, services());
        view.resize(420, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.customizeButton()->click();
        QVERIFY(view.customizeSheet());
        QVERIFY(QTest::qWaitForWindowExposed(view.customizeSheet()));
        auto* editor = qobject_cast<CustomizeTileView*>(view.customizeSheet()->content());
        const auto showsEveryRow = [](const QListWidget* list) {
            for (int row = 0; row < list->count(); ++row) {
                if (!list->viewport()->rect().contains(list->visualItemRect(list->item(row)))) {
                    return false;
                }
            }
            return list->count() > 0 && list->isVisible() && list->verticalScrollBar()->maximum() == 0;
        };
        QCOMPARE(editor->includedItems()->count(), 6);
        QTRY_VERIFY(showsEveryRow(editor->includedItems()));
        QVERIFY(editor->moreItems()->isHidden());
        editor->removeTile(editor->tileSet().usedTiles[0].id);
        editor->removeTile(editor->tileSet().usedTiles[0].id);
        QTRY_VERIFY(showsEveryRow(editor->includedItems()));
        QTRY_VERIFY(showsEveryRow(editor->moreItems()));
        QCOMPARE(editor->moreItems()->count(), 2);
        view.customizeSheet()->close();
    }

    // By keyboard alone: Tab reaches a row's control, Space presses it and the keyboard stays in the
    // section on the row that took its place; Alt+Down and Alt+Up move an included tile, the keyboard
    // going with it; Return is "Done".
    void theEditorWorksFromTheKeyboard()
    {
        HomeView view(m_user, services());
        view.resize(420, 400);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(view.customizeButton(), Qt::Key_Space);
        QVERIFY(view.customizeSheet());
        QVERIFY(QTest::qWaitForWindowActive(view.customizeSheet()));
        auto* editor = qobject_cast<CustomizeTileView*>(view.customizeSheet()->content());
        const auto focusName = [] {
            const QWidget* focus = QApplication::focusWidget();
            return focus ? focus->accessibleName() : QString();
        };
        const auto remove = [](const Tile<Kind>& tile) -> QString { return u"Remove "_qs + tile.title(); };
        QTRY_VERIFY(view.customizeSheet()->isAncestorOf(QApplication::focusWidget()));
        for (int presses = 0; presses < 6 && !focusName().startsWith(u"Remove "_qs); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!qobject_cast<QListWidget*>(QApplication::focusWidget()));
        }
        const QList<Tile<Kind>> before = editor->tileSet().usedTiles;
        QCOMPARE(focusName(), remove(before[0]));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(editor->tileSet().usedTiles.size(), before.size() - 1);
        QCOMPARE(focusName(), remove(before[1]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(editor->tileSet().usedTiles[1].id, before[1].id);
        QCOMPARE(editor->tileSet().usedTiles[0].id, before[2].id);
        QCOMPARE(focusName(), remove(before[1]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(editor->tileSet().usedTiles[0].id, before[1].id);
        QCOMPARE(focusName(), remove(before[1]));

        // The last "More Items" tile added back: the section is empty, and the keyboard goes to "Done".
        editor->moreItems()
            ->itemWidget(editor->moreItems()->item(0))
            ->findChild<QToolButton*>()
            ->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(editor->tileSet().usedTiles.size(), before.size());
        QCOMPARE(QApplication::focusWidget(), editor->doneButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!view.customizeSheet());
        QCOMPARE(homeTileSet(*m_user).usedTiles.first().kind, before[1].kind);
    }

    void aFixedTileCannotBeRemoved()
    {
        TileSet<Kind> set(
            u"Home"_qs, { Tile(Kind::favorites, true, false), Tile(Kind::keys, true), Tile(Kind::tips, false) });
        CustomizeTileView editor(m_user, set, {}, nullptr);
        QToolButton* fixedMinus = editor.includedItems()
                                      ->itemWidget(editor.includedItems()->item(0))
                                      ->findChild<QToolButton*>(u"removeTile"_qs);
        fixedMinus->click();
        QCOMPARE(editor.tileSet().usedTiles.size(), 2);

        // The controls are symbols in the colour of what they do: red removes, grey is fixed, green adds.
        // The colour of the symbol's most opaque pixel.
        const auto tint = [](const QToolButton* button) {
            const QImage drawn = button->icon().pixmap(button->iconSize()).toImage();
            QColor strongest(Qt::transparent);
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (drawn.pixelColor(x, y).alpha() > strongest.alpha()) {
                        strongest = drawn.pixelColor(x, y);
                    }
                }
            }
            strongest.setAlpha(255);
            return strongest;
        };
        const auto control = [](QListWidget* list, int row, const QString& name) {
            return list->itemWidget(list->item(row))->findChild<QToolButton*>(name);
        };
        QVERIFY(test::nearColour(tint(fixedMinus), colorOf(ColorName::secondary)));
        QToolButton* minus = control(editor.includedItems(), 1, u"removeTile"_qs);
        QVERIFY(test::nearColour(tint(minus), colorOf(ColorName::red)));
        QToolButton* plus = control(editor.moreItems(), 0, u"addTile"_qs);
        QVERIFY(test::nearColour(tint(plus), colorOf(ColorName::green)));
        QVERIFY(minus->text().isEmpty() && plus->text().isEmpty());
        QVERIFY(!minus->accessibleName().isEmpty() && !plus->accessibleName().isEmpty());
        QSignalSpy dismissed(&editor, &CustomizeTileView::dismissRequested);
        editor.doneButton()->click();
        QCOMPARE(dismissed.size(), 1);
    }

    // The tab layout's tabs in tag order; the chosen tab is stored and opened again.
    void theTabLayoutKeepsTheChosenTab()
    {
        auto defaults = std::make_shared<platform::MemorySettingsStore>(u"standard"_qs);
        const MainTabView::Services layout = tabServices(defaults);
        auto tabs = std::make_unique<MainTabView>(m_user, layout);
        QStringList titles;
        for (int tag = 0; tag < tabs->count(); ++tag) {
            titles << tabs->tabText(tag);
        }
        QCOMPARE(titles, (QStringList { "Home", "Passwords", "Locks", "Keys" }));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(tabs->widget(0)->findChild<HomeView*>());
        tabs->setCurrentIndex(3);
        QCOMPARE(defaults->value(ShellSettings::selectedTab), 3);
        tabs = std::make_unique<MainTabView>(m_user, layout);
        QCOMPARE(tabs->currentIndex(), 3);
    }

    // The "Locks" and "Keys" tabs show the user's lists.
    void theTabLayoutShowsTheKeyAndLockLists()
    {
        MainTabView tabs(m_user, tabServices(std::make_shared<platform::MemorySettingsStore>(u"standard"_qs)));
        QVERIFY(qobject_cast<LockTabView*>(tabs.widget(2)));
        QVERIFY(qobject_cast<KeyTabView*>(tabs.widget(3)));
        QVERIFY(tabs.widget(3)->findChild<KeyListView*>());
    }

    // Turning to a tab reports its page, every time; the home tab reports none.
    void theTabsReportTheirPagesWhenTurnedTo()
    {
        auto analytics = std::make_shared<platform::MemoryUsageAnalytics>();
        AppTracker tracker(analytics);
        MainTabView::Services layout = tabServices(std::make_shared<platform::MemorySettingsStore>(u"standard"_qs));
        layout.keys.tracker = &tracker;
        MainTabView tabs(m_user, layout);
        tabs.resize(900, 700);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QCOMPARE(analytics->eventNames(), QStringList());
        auto* bar = tabs.findChild<QTabBar*>();
        QVERIFY(bar);
        for (const int tag : { 1, 2, 3, 1 }) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tag).center());
            QCOMPARE(tabs.currentIndex(), tag);
        }
        QCOMPARE(analytics->eventNames(),
            (QStringList { "pageView_PASSWORDTABPAGE", "pageView_LOCKTABPAGE", "pageView_KEYSTABPAGE",
                "pageView_PASSWORDTABPAGE" }));
    }
};

QTEST_MAIN(TestHomeView)
#include "TestHomeView.moc"
