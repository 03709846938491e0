#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QUuid>

#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "app/MainWindow/ui/SidebarView.h"
#include "app/Sharing/ui/EditShareVaultView.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "core/Vault/VaultUser.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"

using namespace quillmar;

namespace {

const UserId TabAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

// A login for `site`, with `more` websites besides.
QJsonObject tabLogin(const QString& site, int more = 0)
{
    QJsonArray usages { QJsonObject { { "type", "credWeb" }, { "url", QString(u"https://"_qs + site) } } };
    for (int i = 0; i < more; ++i) {
        usages.append(QJsonObject { { "type", "credWeb" }, { "url", u"https://site%1.example.com"_qs.arg(i) } });
    }
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" }, { "usages", usages } };
}

} // namespace

// Tab and Shift+Tab in the main window as a keyboard user meets them, with the window's real item pane:
// round the sidebar, the list, each control of the shown item, then the toolbar's buttons and its
// search field.
class TestMainWindowTabOrder : public QObject {
    Q_OBJECT

    std::unique_ptr<test::VaultSplitWindow> m_shown;
    MainSplitView* m_view = nullptr;

    // Ann's window at `geometry` showing her login for "bank.example.com" with `moreSites` websites
    // besides, shared with `others` other accounts (their rows arrive once the pane has loaded the
    // item's users).
    ItemDetailPane* openWithItemSharedWith(
        int others, int moreSites = 0, const QRect& geometry = QRect(0, 0, 1200, 800))
    {
        const VaultObjectId credId
            = m_shown->vault->vault().addItem(TabAnn, tabLogin(u"bank.example.com"_qs, moreSites));
        m_shown->vault->vault().addItem(TabAnn, tabLogin(u"mail.example.com"_qs));
        for (int i = 0; i < others; ++i) {
            const UserId other = *UserId::fromString(QUuid::createUuid().toString(QUuid::WithoutBraces));
            m_shown->vault->vault().addAccount(other, u"u%1@example.com"_qs.arg(i), u"User %1"_qs.arg(i), 2);
            m_shown->vault->vault().shareItem(
                credId, other, VaultUser::permissionOption(VaultUser::PermissionLevel::viewer).rawValue());
        }
        m_view = m_shown->open(geometry);
        if (!QTest::qWaitForWindowExposed(m_shown->window.get())) {
            qWarning("The window was not exposed");
        }
        m_view->model()->setSelectedObjectId(credId);
        return qobject_cast<ItemDetailPane*>(m_view->detailContent());
    }

    QWidget* list() const { return static_cast<PasswordListColumn*>(m_view->listContent())->listView()->itemView(); }
    QWidget* searchField() const { return m_view->toolbar()->searchField(); }
    // The toolbar's first stop, where Tab leaves the item.
    QWidget* toolbarStart() const
    {
        return m_view->toolbar()->passwordToolbar()->widgetForAction(m_view->toolbar()->toggleSidebarAction());
    }

    // The widgets the focus lands on, pressing `key` from `start` until it comes back to `start` (at
    // most 40 presses), `start` first.
    static QList<QWidget*> round(QWidget* start, Qt::Key key)
    {
        start->setFocus(Qt::OtherFocusReason);
        QList<QWidget*> visited { QApplication::focusWidget() };
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            if (QApplication::focusWidget() == start) {
                break;
            }
            visited.append(QApplication::focusWidget());
        }
        return visited;
    }

private Q_SLOTS:
    void init() { m_shown = std::make_unique<test::VaultSplitWindow>(TabAnn); }
    void cleanup()
    {
        m_view = nullptr;
        m_shown.reset();
    }

    void tabGoesThroughTheShownItemBetweenTheListAndTheToolbar_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("no one else has access") << 0;
        // Made after the pane joined the window, which the toolkit puts at the end of its focus order.
        QTest::newRow("shared with two, their rows made later") << 2;
    }

    void tabGoesThroughTheShownItemBetweenTheListAndTheToolbar()
    {
        QFETCH(int, others);
        ItemDetailPane* pane = openWithItemSharedWith(others);
        QVERIFY(pane);
        QTRY_COMPARE(pane->sharedWithSection()->findChildren<EditShareVaultView*>().size(), others);
        QVERIFY(QTest::qWaitForWindowActive(m_shown->window.get()));

        const QList<QWidget*> forward = round(list(), Qt::Key_Tab);
        const qsizetype toolbar = forward.indexOf(toolbarStart());
        const qsizetype search = forward.indexOf(searchField());
        QVERIFY2(toolbar > 1, "Tab from the list never reached the toolbar");
        QVERIFY2(search > toolbar, "Tab through the toolbar never reached the search field");
        for (qsizetype i = toolbar; i <= search; ++i) {
            QVERIFY(m_view->toolbar()->passwordToolbar()->isAncestorOf(forward[i]));
        }
        // Between the list and the toolbar: the item's controls only, each once, in the pane's order.
        const QList<QWidget*> item = forward.mid(1, toolbar - 1);
        for (QWidget* stop : item) {
            QVERIFY2(pane->isAncestorOf(stop), qPrintable(stop->objectName()));
        }
        QCOMPARE(QSet<QWidget*>(item.cbegin(), item.cend()).size(), item.size());
        const auto at = [&item](const QString& name) {
            for (qsizetype i = 0; i < item.size(); ++i) {
                if (item[i]->objectName() == name) {
                    return i;
                }
            }
            return qsizetype(-1);
        };
        QVERIFY(at(u"detailTitle"_qs) >= 0);
        QVERIFY(at(u"detailTitle"_qs) < at(u"favoriteButton"_qs));
        QVERIFY(at(u"favoriteButton"_qs) < at(u"passwordField"_qs));
        const QList<EditShareVaultView*> rows = pane->sharedWithSection()->findChildren<EditShareVaultView*>();
        if (others == 0) {
            QCOMPARE(item.constLast()->objectName(), u"noOneHasAccess"_qs);
        } else {
            // The rows close the item's stops, after every other control of the pane.
            for (EditShareVaultView* row : rows) {
                QVERIFY(item.indexOf(row) > at(u"passwordField"_qs));
            }
            QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                [&item](QWidget* row) { return row == item.constLast() || row->isAncestorOf(item.constLast()); }));
        }
        // Then the sidebar, round to the list.
        QVERIFY(forward.size() > search + 1);
        QVERIFY(m_view->sidebar()->isAncestorOf(forward[search + 1]));
        for (qsizetype i = search + 1; i < forward.size(); ++i) {
            QVERIFY2(m_view->sidebar()->isAncestorOf(forward[i]), qPrintable(forward[i]->objectName()));
        }

        // Shift+Tab walks the same round backwards.
        const QList<QWidget*> backward = round(list(), Qt::Key_Backtab);
        QList<QWidget*> reversed(forward.crbegin(), forward.crend());
        reversed.prepend(reversed.takeLast());
        QCOMPARE(backward, reversed);
    }

    void shiftTabFromTheToolbarShowsTheLastControlOfALongItem()
    {
        ItemDetailPane* pane = openWithItemSharedWith(0, 12, QRect(0, 0, 1200, 420));
        QVERIFY(pane);
        QVERIFY(QTest::qWaitForWindowActive(m_shown->window.get()));
        QWidget* last = pane->sharedWithSection()->findChild<QWidget*>(u"noOneHasAccess"_qs);
        QVERIFY(last);
        QTRY_VERIFY(!pane->detailView()->visibleRegion().isEmpty());
        QVERIFY2(last->visibleRegion().isEmpty(), "the item is short enough to show whole: nothing to scroll");

        toolbarStart()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(toolbarStart(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), last);
        QTRY_VERIFY(!last->visibleRegion().isEmpty());
    }
};

QTEST_MAIN(TestMainWindowTabOrder)
#include "TestMainWindowTabOrder.moc"
