#include <QTest>

#include "app/MainWindow/MainWindowLayout.h"
#include "tests/support/MainWindowMetaTypes.h"

using namespace quillmar;
using Layout = MainWindowLayout;
using Selection = Layout::Selection;
using ListColumn = Layout::ListColumn;
using DetailColumn = Layout::DetailColumn;
using Toolbar = Layout::Toolbar;

Q_DECLARE_METATYPE(ListColumn)
Q_DECLARE_METATYPE(DetailColumn)
Q_DECLARE_METATYPE(Layout::ToolbarItems)
Q_DECLARE_METATYPE(std::optional<Layout::ItemPermissions>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The window's choices for every sidebar selection, list state and selected item.
class TestMainWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnsFollowTheSelection_data()
    {
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<ListColumn>("list");
        QTest::addColumn<bool>("listHasItems");
        QTest::addColumn<bool>("hasSelectedObject");
        QTest::addColumn<DetailColumn>("detail");
        QTest::addColumn<bool>("collapsed");

        const auto row = [](const char* name) { return &QTest::newRow(name); };
        *row("none") << Selection() << ListColumn::empty << true << true << DetailColumn::emptyForm << true;
        *row("key, loaded") << Selection(SidebarItem::Kind::key) << ListColumn::empty << true << true
                            << DetailColumn::key << true;
        *row("key, loading") << Selection(SidebarItem::Kind::key) << ListColumn::empty << false << false
                             << DetailColumn::key << true;
        *row("lock") << Selection(SidebarItem::Kind::lock) << ListColumn::empty << true << false << DetailColumn::lock
                     << true;
        *row("home, loading") << Selection(SidebarItem::Kind::home) << ListColumn::home << false << false
                              << DetailColumn::emptyForm << true;
        *row("home, loaded") << Selection(SidebarItem::Kind::home) << ListColumn::home << true << true
                             << DetailColumn::emptyForm << false;
        *row("all, loading") << Selection(SidebarItem::Kind::allItems) << ListColumn::list << false << false
                             << DetailColumn::loading << true;
        *row("all, empty vault, a stale selection") << Selection(SidebarItem::Kind::allItems) << ListColumn::list
                                                    << false << true << DetailColumn::loading << true;
        *row("all, loaded, nothing selected") << Selection(SidebarItem::Kind::allItems) << ListColumn::list << true
                                              << false << DetailColumn::emptyForm << false;
        *row("all, loaded, an item") << Selection(SidebarItem::Kind::allItems) << ListColumn::list << true << true
                                     << DetailColumn::item << false;
        *row("favorites, an item") << Selection(SidebarItem::Kind::favorites) << ListColumn::list << true << true
                                   << DetailColumn::item << false;
        *row("shared, loading") << Selection(SidebarItem::Kind::shared) << ListColumn::list << false << false
                                << DetailColumn::loading << true;
        for (const SidebarItem::Kind recent : { SidebarItem::Kind::frequentlyUsed, SidebarItem::Kind::recentlyUsed,
                 SidebarItem::Kind::recentlyCreated, SidebarItem::Kind::recentlyUpdated }) {
            QTest::addRow("%s, loaded", qPrintable(enumText(recent)))
                << Selection(recent) << ListColumn::empty << true << true << DetailColumn::item << false;
            QTest::addRow("%s, loading", qPrintable(enumText(recent)))
                << Selection(recent) << ListColumn::empty << false << false << DetailColumn::loading << true;
        }
    }
    void columnsFollowTheSelection()
    {
        QFETCH(Selection, selection);
        QFETCH(ListColumn, list);
        QFETCH(bool, listHasItems);
        QFETCH(bool, hasSelectedObject);
        QFETCH(DetailColumn, detail);
        QFETCH(bool, collapsed);
        QCOMPARE(Layout::listColumn(selection), list);
        QCOMPARE(Layout::detailColumn(selection, listHasItems, hasSelectedObject), detail);
        QCOMPARE(Layout::isListColumnCollapsed(selection, listHasItems), collapsed);
    }

    void theKeyToolbarShowsTheTitleOnlyForNoneOrAKey()
    {
        QList<Selection> selections { Selection() };
        for (const SidebarItem::Kind kind : allCases<SidebarItem::Kind>()) {
            selections.append(kind);
        }
        for (const Selection& selection : selections) {
            const bool keyToolbar = selection == Selection() || selection == Selection(SidebarItem::Kind::key);
            const Layout::ToolbarChoice choice = Layout::toolbar(selection);
            QCOMPARE(choice.toolbar, keyToolbar ? Toolbar::key : Toolbar::password);
            QCOMPARE(choice.titleVisible, keyToolbar);
        }
    }

    void toolbarItemsFollowTheSelectedItem_data()
    {
        QTest::addColumn<std::optional<Layout::ItemPermissions>>("selected");
        QTest::addColumn<Layout::ToolbarItems>("items");
        using P = Layout::ItemPermissions;
        QTest::newRow("nothing selected") << std::optional<P>() << Layout::ToolbarItems { false, false, false };
        QTest::newRow("shared, read only")
            << std::optional<P>(P { false, false }) << Layout::ToolbarItems { false, false, true };
        QTest::newRow("editable, not shareable")
            << std::optional<P>(P { true, false }) << Layout::ToolbarItems { true, false, true };
        QTest::newRow("owned") << std::optional<P>(P { true, true }) << Layout::ToolbarItems { true, true, true };
    }
    void toolbarItemsFollowTheSelectedItem()
    {
        QFETCH(std::optional<Layout::ItemPermissions>, selected);
        QFETCH(Layout::ToolbarItems, items);
        QCOMPARE(Layout::toolbarItems(selected), items);
    }

    void theMoreMenuRemovesAShareOrDeletes_data()
    {
        QTest::addColumn<std::optional<bool>>("shared");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing selected") << std::optional<bool>() << "Delete Password...    ";
        QTest::newRow("own item") << std::optional<bool>(false) << "Delete Password...    ";
        QTest::newRow("shared with the user") << std::optional<bool>(true) << "Remove Share...";
    }
    void theMoreMenuRemovesAShareOrDeletes()
    {
        QFETCH(std::optional<bool>, shared);
        QFETCH(QString, title);
        QCOMPARE(Layout::deleteItemTitle(shared), title);
    }

    void anAddRequestPresetsOnlyATextURL_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<std::optional<QString>>("url");
        QTest::newRow("no user info") << QVariantMap() << std::optional<QString>();
        QTest::newRow("a text") << QVariantMap { { "url", "https://shop.example" } }
                                << std::optional<QString>("https://shop.example");
        QTest::newRow("a number") << QVariantMap { { "url", 42 } } << std::optional<QString>();
        QTest::newRow("a URL object") << QVariantMap { { "url", QUrl("https://shop.example") } }
                                      << std::optional<QString>();
        QTest::newRow("another key") << QVariantMap { { "website", "https://shop.example" } }
                                     << std::optional<QString>();
    }
    void anAddRequestPresetsOnlyATextURL()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(std::optional<QString>, url);
        QCOMPARE(Layout::addingPasswordURL(userInfo), url);
    }
};

QTEST_GUILESS_MAIN(TestMainWindowLayout)
#include "TestMainWindowLayout.moc"
