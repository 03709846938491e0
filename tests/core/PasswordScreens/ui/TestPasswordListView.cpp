#include <algorithm>

#include <QTest>

#include <QLabel>
#include <QScrollBar>
#include <QListView>

#include "core/Account/User.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Sizing.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/PasswordScreens/WebsiteIconLoading.h"
#include "core/PasswordScreens/ui/PasswordListDelegate.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "core/Vault/VaultObject.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/DrawnContrast.h"

using namespace quillmar;
using Objects = QList<std::shared_ptr<VaultObject>>;

namespace {

UserId viewHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

std::shared_ptr<VaultObject> viewItem(const QString& title, const QString& username = u"ann@example.com"_qs)
{
    auto object = VaultObject::make(viewHolder(), username, u"pw"_qs);
    object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
    return object;
}

class EmptySource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return nullptr; }
    QCoro::Task<Objects> getAllVaultObjects() override { co_return Objects {}; }
    QCoro::Task<Objects> reloadAllVaultObject() override { co_return Objects {}; }
};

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

// A focusable widget that a screen reader could not name.
QStringList namelessFocusable(QWidget* root)
{
    QStringList nameless;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(root) && widget->accessibleName().isEmpty()
            && !widget->inherits("QScrollBar")) {
            nameless.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName());
        }
    }
    return nameless;
}

} // namespace

class TestPasswordListView : public QObject {
    Q_OBJECT

    std::unique_ptr<PasswordListViewModel> m_model;
    Objects m_items;

private Q_SLOTS:
    void init()
    {
        PasswordListViewModel::Services services;
        services.source = std::make_shared<EmptySource>();
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        m_model = std::make_unique<PasswordListViewModel>(
            User::make(u"ann@example.com"_qs, u"Ann"_qs, viewHolder(), {}), AppContext(AppContext::Main {}), services);
        m_items.clear();
        for (const QString& title : { u"Amazon"_qs, u"Apple"_qs, u"Atlassian"_qs, u"Bank"_qs, u"Bitbucket"_qs,
                 u"Booking"_qs, u"Cloud"_qs, u"Costco"_qs, u"Docs"_qs, u"Dropbox"_qs, u"Evernote"_qs, u"Figma"_qs }) {
            m_items.append(viewItem(title));
        }
        m_model->setState(PasswordListViewModel::Loaded { m_items });
    }

    void buildingWritesTheCallersOptions()
    {
        m_model->setSortOption(VaultObjectSorter::SortOption::title);
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::favorites, VaultObjectSorter::SortOption::recentlyUsed);
        QCOMPARE(m_model->sortOption(), VaultObjectSorter::SortOption::recentlyUsed);
        QCOMPARE(m_model->filterOption(), VaultObjectSorter::FilterOption::favorites);
        QCOMPARE(view.adapter()->rows().last().text, u"0 items"_qs);
    }

    // Rows are placed from their sections alone: each row lies right under the one before at the
    // delegate's height for it, is found again at its place, and the scroll range covers them all, as
    // items come and go (a section emptied or opened, the count line moving).
    void rowsTileTheListAsItemsComeAndGo()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.resize(320, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAbstractItemView* list = view.itemView();
        const auto checkTiling = [&] {
            const int count = list->model()->rowCount();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
            const int offset = list->verticalScrollBar()->value();
            int top = -offset;
            for (int row = 0; row < count; ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                const QRect rect = list->visualRect(index);
                QStyleOptionViewItem option;
                option.widget = list;
                const int height = list->itemDelegate()->sizeHint(option, index).height();
                if (rect.top() != top || rect.height() != height || list->indexAt(rect.center()) != index
                    || list->indexAt(QPoint(1, rect.bottom())) != index) {
                    return u"row %1 at %2+%3, expected %4+%5"_qs.arg(row)
                        .arg(rect.top())
                        .arg(rect.height())
                        .arg(top)
                        .arg(height);
                }
                top += height;
            }
            if (list->indexAt(QPoint(1, top)).isValid()) {
                return u"a row under the last"_qs;
            }
            const int content = top + offset;
            if (list->verticalScrollBar()->maximum() != std::max(0, content - list->viewport()->height())) {
                return u"scroll range %1 for %2"_qs.arg(list->verticalScrollBar()->maximum()).arg(content);
            }
            return QString();
        };
        QCOMPARE(checkTiling(), QString());
        // Figma alone opens and empties section F.
        Objects fewer = m_items;
        fewer.removeAt(11);
        m_model->setState(PasswordListViewModel::Loaded { fewer });
        QCOMPARE(checkTiling(), QString());
        Objects more = fewer;
        more.insert(1, viewItem(u"Alps"_qs));
        more.append(viewItem(u"Zoom"_qs));
        m_model->setState(PasswordListViewModel::Loaded { more });
        QCOMPARE(checkTiling(), QString());
        m_model->setState(PasswordListViewModel::Loaded { Objects {} });
        QCOMPARE(checkTiling(), QString());
    }

    void stickyHeaderFollowsTheScrolledSection()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.resize(320, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.stickyHeader()->isHidden());

        // Scroll so that the second row of section B is at the top.
        const int bankRow = view.adapter()->rowOf(m_items[4]->credId()).value();
        view.itemView()->scrollTo(view.adapter()->index(bankRow), QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(view.stickyHeader()->isVisible());
        QCOMPARE(view.stickyHeader()->text(), u"B"_qs);

        view.itemView()->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(view.stickyHeader()->isHidden());
    }

    // Each kind of row keeps its own height, whatever the list's length: a header, then its items.
    void rowsStackAtTheirKindsHeights()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.resize(320, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* list = view.itemView();
        const auto rectOf = [&](int row) { return list->visualRect(view.adapter()->index(row)); };
        QCOMPARE(rectOf(0), QRect(0, 0, list->viewport()->width(), PasswordListDelegate::HeaderHeight));
        QCOMPARE(rectOf(1).top(), PasswordListDelegate::HeaderHeight);
        QCOMPARE(rectOf(1).height(), PasswordListDelegate::ItemHeight);
        QCOMPARE(rectOf(5).top(), PasswordListDelegate::HeaderHeight * 2 + PasswordListDelegate::ItemHeight * 3);
        // A wider window widens the rows at once.
        view.resize(480, 400);
        QTRY_COMPARE(rectOf(1).width(), list->viewport()->width());
    }

    // A list made anew after a change of sort order is small when it first scrolls to the selection and
    // grows when the window lays it out: the pinned month header then spans the grown list, shows its
    // whole title and covers no more than a header's height of the rows.
    void pinnedHeaderSpansTheListAfterItGrows()
    {
        for (const auto& item : std::as_const(m_items)) {
            item->setMeta(
                { VaultMeta(VaultMeta::CreatedAt(QDateTime(QDate(2023, 11, 14), QTime(12, 0), QTimeZone::utc()))) });
        }
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::created);
        view.resize(100, 120);
        view.setSelection(m_items[5]->credId());
        view.itemView()->scrollTo(view.adapter()->index(view.adapter()->rowOf(m_items[5]->credId()).value()),
            QAbstractItemView::PositionAtTop);
        view.resize(360, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QLabel* header = view.stickyHeader();
        QTRY_VERIFY(header->isVisible());
        const QString month = QLocale().toString(QDate(2023, 11, 1), u"MMMM yyyy"_qs);
        QCOMPARE(header->text(), month);
        const QWidget* viewport = view.itemView()->viewport();
        QCOMPARE(header->geometry(), QRect(0, 0, viewport->width(), PasswordListDelegate::HeaderHeight));
        QCOMPARE(header->visibleRegion().boundingRect(), header->rect());
        QVERIFY(header->fontMetrics().horizontalAdvance(month) <= header->contentsRect().width() - 2 * 16);
    }

    void arrowKeysWalkTheModelsSections()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.resize(320, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setSelection(m_items.first()->credId());
        QCOMPARE(view.selection(), std::optional(m_items.first()->credId()));
        QTest::keyClick(view.itemView(), Qt::Key_Up);
        QCOMPARE(view.selection(), std::optional(m_items.last()->credId()));
        QTest::keyClick(view.itemView(), Qt::Key_Down);
        QCOMPARE(view.selection(), std::optional(m_items.first()->credId()));
        QTest::keyClick(view.itemView(), Qt::Key_Down);
        QTest::keyClick(view.itemView(), Qt::Key_Down);
        QTest::keyClick(view.itemView(), Qt::Key_Down);
        QCOMPARE(view.selection(), std::optional(m_items[3]->credId())); // across the header of B

        // The list changes under the selection: the item stays selected.
        m_model->setSearchText(u"b"_qs);
        QCOMPARE(view.selection(), std::optional(m_items[3]->credId()));
        QCOMPARE(view.itemView()->currentIndex().row(), view.adapter()->rowOf(m_items[3]->credId()).value());
    }

    void flatRunUnderTheHostsHeading()
    {
        PasswordListViewModel::Services services;
        services.source = std::make_shared<EmptySource>();
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        auto autofillItem = VaultObject::make(viewHolder(), u"ann"_qs, u"pw"_qs);
        autofillItem->setUsages({ VaultUsage(CredWeb(u"https://example.com/login"_qs, {})) });
        PasswordListViewModel model(User::make(u"ann@example.com"_qs, u"Ann"_qs, viewHolder(), {}),
            AppContext(AppContext::Autofill { { u"example.com"_qs } }), services);
        model.setState(PasswordListViewModel::Loaded { { autofillItem, viewItem(u"Other"_qs) } });
        PasswordListView view(&model, VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.resize(320, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.adapter()->rowCount(), 3);
        QCOMPARE(view.adapter()->rows().first().text, u"Password for example.com"_qs);
        QCOMPARE(view.adapter()->rows()[1].separatorOffset, PasswordListRows::NoSeparator);
        QCOMPARE(view.adapter()->rows().last().text, u"1 item"_qs);
        QVERIFY(view.stickyHeader()->isHidden());
    }

    // Only rows that were painted ask for their icon, each address once; a row repaints with it when
    // it arrives. With website icons off no row asks, and all show letters.
    void rowsDrawTheirWebsiteIconsOncePainted()
    {
        Objects sites;
        for (int i = 0; i < 60; ++i) {
            auto object = VaultObject::make(viewHolder(), u"ann"_qs, u"pw"_qs);
            const QString url = QStringLiteral("https://site%1.example.com").arg(i, 2, 10, QChar(u'0'));
            object->setUsages({ VaultUsage(CredWeb(url, url)) });
            sites.append(object);
        }
        m_model->setState(PasswordListViewModel::Loaded { sites });
        auto settings = std::make_shared<platform::MemorySettingsStore>(u"icons"_qs);
        auto icons = std::make_shared<RedIcons>();
        const auto iconPixel = [](PasswordListView& view, int row) {
            const QRect rect = view.itemView()->visualRect(view.adapter()->index(row));
            return view.itemView()->viewport()->grab().toImage().pixelColor(
                rect.left() + 12 + int(Sizing::listIcon) / 2, rect.center().y() + 1);
        };

        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.showWebsiteIcons({ icons, settings });
        view.resize(320, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int firstItem = view.adapter()->rowOf(sites[0]->credId()).value();
        QTRY_COMPARE(iconPixel(view, firstItem), QColor(Qt::red));
        QVERIFY(icons->asked.contains(u"https://site00.example.com"_qs));
        QVERIFY2(icons->asked.size() <= 6, qPrintable(icons->asked.join(u' ')));
        QCOMPARE(QSet<QString>(icons->asked.cbegin(), icons->asked.cend()).size(), icons->asked.size());
        const qsizetype asked = icons->asked.size();
        view.itemView()->viewport()->repaint();
        QCOMPARE(icons->asked.size(), asked);

        settings->setValue(SettingsKeys::loadWebsiteIcon, false);
        PasswordListView off(m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        off.showWebsiteIcons({ icons, settings });
        off.resize(320, 260);
        off.show();
        QVERIFY(QTest::qWaitForWindowExposed(&off));
        QVERIFY(iconPixel(off, firstItem) != QColor(Qt::red));
        QCOMPARE(icons->asked.size(), asked);
    }

    // A selected row shows the selection colour while its window is the active one and the quieter
    // unemphasised one while another window is, and comes back when its window is active again.
    void selectedRowFollowsItsWindowsActiveState()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.setPalette(darkPalette());
        view.resize(320, 260);
        QWidget other;
        other.resize(100, 100);
        other.show();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex selected = view.adapter()->index(view.adapter()->rowOf(m_items[1]->credId()).value());
        view.itemView()->setCurrentIndex(selected);
        const auto background = [&] {
            const QRect rect = view.itemView()->visualRect(selected);
            return view.itemView()->viewport()->grab().toImage().pixelColor(rect.right() - 4, rect.top() + 3);
        };
        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        QTRY_COMPARE(background(), colorOf(ColorName::selection));
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        const QColor unemphasized = darkPalette().color(QPalette::Inactive, QPalette::Highlight);
        QVERIFY(unemphasized != colorOf(ColorName::selection));
        QTRY_COMPARE(background(), unemphasized);
        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        QTRY_COMPARE(background(), colorOf(ColorName::selection));
    }

    // A row not selected lies on the container's colour, and stays so under the pointer: only the
    // selection changes a row's fill.
    void unselectedRowsLieOnTheContainerColourHoveredOrNot()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.setPalette(darkPalette());
        view.resize(320, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAbstractItemView* list = view.itemView();
        const QModelIndex selected = view.adapter()->index(view.adapter()->rowOf(m_items[1]->credId()).value());
        const QModelIndex other = view.adapter()->index(view.adapter()->rowOf(m_items[2]->credId()).value());
        list->setCurrentIndex(selected);
        const auto background = [list](const QModelIndex& index) {
            const QRect rect = list->visualRect(index);
            return list->viewport()->grab().toImage().pixelColor(rect.right() - 4, rect.top() + 3);
        };
        QCOMPARE(background(other), colorOf(ColorName::containerColor));
        QTest::mouseMove(list->viewport(), list->visualRect(other).center());
        QCoreApplication::processEvents();
        QCOMPARE(background(other), colorOf(ColorName::containerColor));
        QVERIFY(background(selected) != colorOf(ColorName::containerColor));
    }

    // A favourite's row ends with the yellow star; the other rows have none.
    void aFavouritesRowEndsWithTheStar()
    {
        m_items[1]->toggleFavorite();
        m_model->setState(PasswordListViewModel::Loaded { m_items });
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.setPalette(darkPalette());
        view.resize(320, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage drawn = view.itemView()->viewport()->grab().toImage();
        const auto hasStar = [&](const std::shared_ptr<VaultObject>& item) {
            const QRect row
                = view.itemView()->visualRect(view.adapter()->index(view.adapter()->rowOf(item->credId()).value()));
            const QRect trailing(row.right() - 40, row.top(), 40, row.height());
            for (int y = trailing.top(); y <= trailing.bottom(); ++y) {
                for (int x = trailing.left(); x <= trailing.right(); ++x) {
                    if (test::nearColour(drawn.pixelColor(x, y), colorOf(ColorName::yellow), 24)) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(hasStar(m_items[1]));
        QVERIFY(!hasStar(m_items[0]));
        QVERIFY(!hasStar(m_items[2]));
    }

    void everyFocusableControlIsNamed()
    {
        PasswordListView view(
            m_model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(namelessFocusable(&view), QStringList {});
    }
};

QTEST_MAIN(TestPasswordListView)
#include "TestPasswordListView.moc"
