#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/KeysScreens/ui/SidebarKeyLabel.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "app/MainWindow/SidebarSettingsKeys.h"
#include "app/MainWindow/ui/MainMenu.h"
#include "app/MainWindow/ui/SidebarView.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ScriptedKey.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using TileKind = SidebarTileKind;

namespace {

const UserId Owner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");

// What the list shows, top-down: group titles as "[Keys]", their rows indented, buttons as "(Add Key)".
QStringList shownRows(const SidebarView& sidebar)
{
    QStringList rows;
    QTreeWidget* list = sidebar.list();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->childCount() == 0 && (item->flags() & Qt::ItemIsSelectable)) {
            rows << item->text(0);
            continue;
        }
        rows << u"["_qs + item->text(0) + u"]"_qs;
        for (int c = 0; c < item->childCount(); ++c) {
            QTreeWidgetItem* child = item->child(c);
            if (auto* button = qobject_cast<QPushButton*>(list->itemWidget(child, 0))) {
                rows << u"  ("_qs + button->text() + u")"_qs;
            } else {
                rows << u"  "_qs + child->text(0);
            }
        }
    }
    return rows;
}

QTreeWidgetItem* rowTitled(const SidebarView& sidebar, const QString& title)
{
    const auto found = sidebar.list()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// The WCAG contrast of text in `text` (composited by its alpha) on the opaque `background`.
double contrast(const QColor& text, const QColor& background)
{
    const auto luminance = [](double r, double g, double b) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double a = text.alphaF();
    const auto over = [a](double fg, double bg) { return a * fg + (1 - a) * bg; };
    const double lt = luminance(over(text.redF(), background.redF()), over(text.greenF(), background.greenF()),
        over(text.blueF(), background.blueF()));
    const double lb = luminance(background.redF(), background.greenF(), background.blueF());
    return (std::max(lt, lb) + 0.05) / (std::min(lt, lb) + 0.05);
}

// Saved for a look at the screen when QUILLMAR_SCREENSHOT_DIR names a folder, as the windows draw it.
void screenshot(SidebarView& sidebar, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        sidebar.setPalette(darkPalette());
        sidebar.resize(240, 360);
        sidebar.show();
        sidebar.grab().save(dir + u"/sidebar-"_qs + name + u".png"_qs);
    }
}

} // namespace

// The sidebar over an application manager of the test registrations and the standard suite in memory.
class TestSidebarView : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    test::ShellDoubles m_doubles;
    std::unique_ptr<AppManager> m_appManager;
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;

    static std::shared_ptr<Fob> blueFob()
    {
        return std::make_shared<Fob>(u"Blue"_qs, Owner, *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), 0.0, FirmwareVersion(301));
    }

    // The sidebar of an account holding only `key`, on the dark palette, shown.
    std::unique_ptr<SidebarView> shownDarkSidebarWith(const std::shared_ptr<Fob>& key)
    {
        auto sidebar = sidebarFor(User::make(u"a@example.com"_qs, u"A"_qs, Owner, { key }));
        sidebar->setPalette(darkPalette());
        sidebar->resize(240, 360);
        sidebar->show();
        return sidebar;
    }

    std::unique_ptr<SidebarView> sidebarFor(const std::shared_ptr<User>& user)
    {
        return std::make_unique<SidebarView>(user, *m_appManager, m_defaults);
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_doubles = test::ShellDoubles();
        m_doubles.installAll(*m_container);
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
        m_defaults = std::make_shared<platform::MemorySettingsStore>(u"standard"_qs);
    }

    void cleanup()
    {
        m_appManager.reset();
        m_container.reset();
    }

    void showsTheUsedTilesInTheirOrder_data()
    {
        // Each tile as "<raw kind>:<1 used, 0 not>"; "default" is a new user's configuration.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("default layout") << "default"
                                        << QStringList { "All Passwords", "Favorites", "Shared", "[Keys]", "  Blue",
                                               "  (Add Key)" };
        QTest::newRow("home never shows") << "home:1 allItems:1 home:0" << QStringList { "All Passwords" };
        QTest::newRow("unused tiles hidden, order kept")
            << "recentlyUsed:1 favorites:0 locks:1 frequentlyUsed:1"
            << QStringList { "Recently Used", "[Locks]", "  Desk", "  (Add Lock)", "Frequently Used" };
    }

    void showsTheUsedTilesInTheirOrder()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, rows);
        auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, Owner,
            { test::ScriptedKey::make(u"Blue"_qs, Owner, u"0A:1B:2C:3D:4E:5F"_qs) });
        user->addLock(std::make_shared<Lock>(*CentralId::fromString(u"22222222-2222-4222-8222-222222222222"),
            *LockId::fromString(u"33333333-3333-4333-8333-333333333333"), u"Desk"_qs,
            *SerialNumber::fromString(u"AA:BB:CC:DD:EE:01"_qs)));
        if (config != u"default"_qs) {
            TileConfig<TileKind> tiles;
            tiles.items.clear();
            for (const QString& entry : config.split(u' ')) {
                const QStringList parts = entry.split(u':');
                tiles.items << Tile(*enumFromRawValue<TileKind>(parts[0]), parts[1] == u"1"_qs);
            }
            user->setSidebarConfig(tiles);
        }
        const auto sidebar = sidebarFor(user);
        QCOMPARE(shownRows(*sidebar), rows);
        screenshot(*sidebar, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // The application's account menu heads the column, inset by the scene margin at its sides and a
    // small gap above and below.
    void theAccountMenuSitsOnTop()
    {
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, Owner, {});
        m_appManager->userStore().addUser(user);
        const auto sidebar = sidebarFor(user);
        sidebar->resize(240, 360);
        sidebar->show();
        MainMenu* menu = sidebar->accountMenu();
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(menu->context(), MainMenu::Context::app);
        QCOMPARE(menu->text(), u"Ann"_qs);
        QCOMPARE(menu->geometry().topLeft(), QPoint(20, 8));
        QCOMPARE(sidebar->width() - 1 - menu->geometry().right(), 20);
        QVERIFY(sidebar->list()->geometry().top() >= menu->geometry().bottom() + 1 + 8);
        screenshot(*sidebar, u"account-menu"_qs);
    }

    void aUserWithoutKeysSeesOnlyTheButton()
    {
        const auto sidebar = sidebarFor(User::make(u"a@example.com"_qs, u"A"_qs, Owner, {}));
        QCOMPARE(
            shownRows(*sidebar), (QStringList { "All Passwords", "Favorites", "Shared", "[Keys]", "  (Add Key)" }));
    }

    void groupsKeepTheirOpenStateAcrossRestarts()
    {
        auto user = User::make(u"a@example.com"_qs, u"A"_qs, Owner, {});
        TileConfig<TileKind> tiles;
        tiles.items << Tile(TileKind::locks, true);
        user->setSidebarConfig(tiles);
        {
            const auto sidebar = sidebarFor(user);
            QVERIFY(rowTitled(*sidebar, u"Keys"_qs)->isExpanded());
            QVERIFY(rowTitled(*sidebar, u"Locks"_qs)->isExpanded());
            rowTitled(*sidebar, u"Keys"_qs)->setExpanded(false);
        }
        QCOMPARE(m_defaults->value(SidebarSettingsKeys::keysExpanded), false);
        QCOMPARE(m_defaults->value(SidebarSettingsKeys::locksExpanded), true);
        const auto restarted = sidebarFor(user);
        QVERIFY(!rowTitled(*restarted, u"Keys"_qs)->isExpanded());
        QVERIFY(rowTitled(*restarted, u"Locks"_qs)->isExpanded());
    }

    void addKeyOpensOnboardingForTheUsersAddress()
    {
        const auto sidebar = sidebarFor(User::make(u"ann@example.com"_qs, u"Ann"_qs, Owner, {}));
        sidebar->setSelection(SidebarItem(SidebarItem::Kind::favorites, u"Favorites"_qs));
        std::optional<OnboardingType> typeWhenShown;
        connect(m_appManager.get(), &AppManager::showOnboardingChanged, this, [&](bool show) {
            if (show) {
                typeWhenShown = m_appManager->onboardingType();
            }
        });
        QSignalSpy selections(sidebar.get(), &SidebarView::selectionChanged);
        auto* button = sidebar->findChild<QPushButton*>(u"addKeyButton"_qs);
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), u"Add Key"_qs);
        button->click();
        QVERIFY(m_appManager->showOnboarding());
        // The sheet reads the type as soon as it shows: it was set before.
        QCOMPARE(typeWhenShown, OnboardingType::addKey(u"ann@example.com"_qs));
        QCOMPARE(selections.count(), 0);
        QCOMPARE(sidebar->selection()->title(), u"Favorites"_qs);
    }

    void clickingARowSelectsItsItem()
    {
        const auto key = test::ScriptedKey::make(u"Blue"_qs, Owner, u"0A:1B:2C:3D:4E:5F"_qs);
        const auto sidebar = sidebarFor(User::make(u"a@example.com"_qs, u"A"_qs, Owner, { key }));
        QSignalSpy selections(sidebar.get(), &SidebarView::selectionChanged);
        sidebar->list()->setCurrentItem(rowTitled(*sidebar, u"Shared"_qs));
        QCOMPARE(selections.count(), 1);
        QCOMPARE(sidebar->selection()->kind(), SidebarItem::Kind::shared);
        sidebar->list()->setCurrentItem(rowTitled(*sidebar, u"Blue"_qs));
        QCOMPARE(sidebar->selection()->rawValue(), u"key 0A:1B:2C:3D:4E:5F"_qs);
        QCOMPARE(sidebar->selection()->key(), std::static_pointer_cast<Key>(key));
        screenshot(*sidebar, u"key-selected"_qs);
        // The group's title row is not an item.
        QVERIFY(!(rowTitled(*sidebar, u"Keys"_qs)->flags() & Qt::ItemIsSelectable));
    }

    // The selected row's symbol stands out from the selection drawn behind it, for a plain row and a
    // key's row alike.
    void theSelectedRowKeepsItsSymbolVisible_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("list row") << u"Favorites"_qs;
        QTest::newRow("key row") << u"Blue"_qs;
    }
    void theSelectedRowKeepsItsSymbolVisible()
    {
        QFETCH(QString, title);
        const auto key = test::ScriptedKey::make(u"Blue"_qs, Owner, u"0A:1B:2C:3D:4E:5F"_qs);
        const auto sidebar = sidebarFor(User::make(u"a@example.com"_qs, u"A"_qs, Owner, { key }));
        sidebar->resize(240, 360);
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        QTreeWidgetItem* row = rowTitled(*sidebar, title);
        if (row->parent()) {
            row->parent()->setExpanded(true);
        }
        sidebar->list()->setCurrentItem(row);
        QVERIFY(row->isSelected());
        // Without its title only the symbol is drawn over the selection.
        row->setText(0, QString());
        const QImage drawn = sidebar->list()->viewport()->grab(sidebar->list()->visualItemRect(row)).toImage();

        // The selection's colour is the row's most common one; the symbol is what differs clearly.
        QHash<QRgb, int> counts;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                ++counts[drawn.pixel(x, y)];
            }
        }
        const QColor selection = QColor::fromRgb(std::max_element(counts.cbegin(), counts.cend()).key());
        int standingOut = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                const int distance = qAbs(pixel.red() - selection.red()) + qAbs(pixel.green() - selection.green())
                    + qAbs(pixel.blue() - selection.blue());
                standingOut += distance > 150 ? 1 : 0;
            }
        }
        QVERIFY2(standingOut >= 12, qPrintable(QString::number(standingOut)));
    }

    // A key's status line, drawn in its stylesheet's colour on the list's rows, reads at WCAG AA
    // whether its window is the active one or not (where it fades).
    void theKeyStatusReadsOnTheList()
    {
        const auto fob = std::make_shared<Fob>(u"Blue"_qs, Owner, *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), 0.0, FirmwareVersion(301));
        const auto sidebar = sidebarFor(User::make(u"a@example.com"_qs, u"A"_qs, Owner, { fob }));
        sidebar->setPalette(darkPalette()); // as every window of the application has it
        sidebar->resize(240, 360);
        auto* status = sidebar->findChild<SidebarKeyLabel*>()->findChild<QLabel*>(u"lockableStatus"_qs);
        QCOMPARE(status->text(), u"Searching"_qs);
        const QWidget* rows = sidebar->list()->viewport();
        const QColor background = rows->palette().color(rows->backgroundRole());
        const auto statusContrast = [status, background] {
            status->ensurePolished();
            return contrast(status->palette().color(status->foregroundRole()), background);
        };
        QVERIFY(!sidebar->isActiveWindow());
        const double inactive = statusContrast();
        QVERIFY2(inactive >= 4.5, qPrintable(QString::number(inactive)));

        sidebar->show();
        sidebar->activateWindow();
        QTRY_VERIFY(sidebar->isActiveWindow());
        QTRY_VERIFY(statusContrast() > inactive);
        QVERIFY2(statusContrast() >= 4.5, qPrintable(QString::number(statusContrast())));
        screenshot(*sidebar, u"key-status"_qs);
    }

    // A key's picture is drawn in the label's colours: the accent, the primary text colour on the
    // selected row, and while the window is inactive a grey that still stands out (3:1) from the list
    // or the selection behind it. Measured on the drawn pixels.
    void theKeysPictureFollowsSelectionAndTheWindow()
    {
        const auto key = blueFob();
        const auto sidebar = shownDarkSidebarWith(key);
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        QWidget* picture = sidebar->findChild<SidebarKeyLabel*>()->centering()->iconView();
        QWidget* rows = sidebar->list()->viewport();
        const auto drawn = [&] {
            QCoreApplication::processEvents();
            return rows->grab(QRect(picture->mapTo(rows, QPoint()), picture->size())).toImage();
        };
        const auto pictureColour = [&](const QColor& under) {
            const QImage image = drawn();
            return test::drawnTextColour(image, image.rect(), under);
        };
        const QColor list = rows->palette().color(rows->backgroundRole());
        const QPalette palette = sidebar->palette();

        sidebar->activateWindow();
        QTRY_VERIFY(sidebar->isActiveWindow());
        QTRY_VERIFY(test::nearColour(pictureColour(list), colorOf(ColorName::accentColor), 12));
        sidebar->setSelection(SidebarItem::forKey(key, key->name()));
        QTRY_VERIFY(test::nearColour(
            pictureColour(palette.color(QPalette::Active, QPalette::Highlight)), colorOf(ColorName::primary), 12));
        screenshot(*sidebar, u"selected-key-picture"_qs);

        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!sidebar->isActiveWindow());
        const QColor inactiveSelection = palette.color(QPalette::Inactive, QPalette::Highlight);
        QTRY_VERIFY(test::drawnContrast(drawn(), drawn().rect(), inactiveSelection) >= MinimumMarkContrast);
        sidebar->setSelection(std::nullopt);
        QTRY_VERIFY(test::drawnContrast(drawn(), drawn().rect(), list) >= MinimumMarkContrast);
        QVERIFY(!test::nearColour(pictureColour(list), colorOf(ColorName::accentColor), 40));
        screenshot(*sidebar, u"inactive-key-picture"_qs);
    }

    // On the selected row the status line reads against the selection the list paints behind it,
    // measured on the drawn pixels of the row (the selection's most common colour, the status's most
    // contrasting one), before and after its window becomes the active one.
    void theSelectedKeysStatusReadsOnTheSelection()
    {
        const auto key = blueFob();
        const auto sidebar = shownDarkSidebarWith(key);
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        sidebar->setSelection(SidebarItem::forKey(key, key->name()));
        QTreeWidgetItem* row = rowTitled(*sidebar, u"Blue"_qs);
        QVERIFY(row && row->isSelected());
        auto* status = sidebar->findChild<SidebarKeyLabel*>()->findChild<QLabel*>(u"lockableStatus"_qs);
        QVERIFY(!status->text().isEmpty());

        const auto drawnContrast = [&] {
            QCoreApplication::processEvents();
            const QImage drawn = sidebar->list()->viewport()->grab(sidebar->list()->visualItemRect(row)).toImage();
            const QColor selection = test::commonColour(drawn, drawn.rect());
            const QRect text(status->mapTo(sidebar->list()->viewport(), QPoint(0, 0))
                    - sidebar->list()->visualItemRect(row).topLeft(),
                status->size());
            return test::drawnContrast(drawn, text, selection);
        };
        QVERIFY2(drawnContrast() >= 4.5, qPrintable(QString::number(drawnContrast())));
        sidebar->activateWindow();
        QTRY_VERIFY(sidebar->isActiveWindow());
        QVERIFY2(drawnContrast() >= 4.5, qPrintable(QString::number(drawnContrast())));
        screenshot(*sidebar, u"selected-key-status"_qs);
    }

    void aRenamedKeyStaysSelected()
    {
        const auto key = test::ScriptedKey::make(u"Blue"_qs, Owner, u"0A:1B:2C:3D:4E:5F"_qs);
        const auto other = test::ScriptedKey::make(u"Green"_qs, Owner, u"0A:1B:2C:3D:4E:60"_qs);
        const auto user = User::make(u"a@example.com"_qs, u"A"_qs, Owner, { key });
        const auto sidebar = sidebarFor(user);
        sidebar->setSelection(SidebarItem::forKey(key, key->name()));
        QCOMPARE(sidebar->list()->currentItem()->text(0), u"Blue"_qs);
        key->setName(u"Work"_qs);
        QCOMPARE(sidebar->list()->currentItem()->text(0), u"Work"_qs);
        QVERIFY(sidebar->list()->currentItem()->isSelected());
        // A key added later rebuilds the group; the selection stays on the same key.
        user->addKey(other);
        QVERIFY(rowTitled(*sidebar, u"Green"_qs));
        QCOMPARE(sidebar->list()->selectedItems().size(), 1);
        QCOMPARE(sidebar->list()->selectedItems().constFirst()->text(0), u"Work"_qs);
    }

    void everyControlHasAnAccessibleName()
    {
        const auto sidebar = sidebarFor(User::make(u"a@example.com"_qs, u"A"_qs, Owner, {}));
        QCOMPARE(sidebar->list()->accessibleName(), u"Sidebar"_qs);
        QTreeWidgetItemIterator it(sidebar->list());
        for (; *it; ++it) {
            QWidget* widget = sidebar->list()->itemWidget(*it, 0);
            const QString name = widget ? widget->accessibleName() : (*it)->data(0, Qt::AccessibleTextRole).toString();
            QVERIFY2(!name.isEmpty(), qPrintable((*it)->text(0)));
        }
    }
};

QTEST_MAIN(TestSidebarView)
#include "TestSidebarView.moc"
