#include <QTest>

#include "app/Shell/MenuRules.h"

using namespace quillmar;
using Inputs = MenuRules::Inputs;
using State = MenuRules::State;

Q_DECLARE_METATYPE(quillmar::MenuRules::Inputs)

// Presence and enabling of the application's menu items from the application's state.
class TestMenuRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsFollowTheApplicationState_data()
    {
        QTest::addColumn<MenuItem>("item");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("enabled");

        const Inputs nobody {};
        Inputs one;
        one.hasAnyUser = true;
        one.activeUserAuthenticated = true;
        Inputs locked = one;
        locked.activeUserAuthenticated = false;
        Inputs two = one;
        two.hasMultipleUsers = true;
        Inputs importing = one;
        importing.showImporter = true;
        Inputs exporting = one;
        exporting.showExporter = true;
        Inputs cleanedUp = one;
        cleanedUp.oldAppUninstalled = true;
        Inputs canUpdate = one;
        canUpdate.canCheckForUpdates = true;

        for (const MenuItem item :
            { MenuItem::addKey, MenuItem::manageAccounts, MenuItem::importPasswords, MenuItem::exportPasswords }) {
            QTest::addRow("no user: %s disabled", qPrintable(enumText(item))) << item << nobody << true << false;
            QTest::addRow("a user: %s enabled", qPrintable(enumText(item))) << item << one << true << true;
        }
        for (const MenuItem item : { MenuItem::addPassword, MenuItem::allPasswords, MenuItem::favorites,
                 MenuItem::sharedPasswords, MenuItem::lockQuillmar, MenuItem::help, MenuItem::about }) {
            QTest::addRow("no user: %s enabled", qPrintable(enumText(item))) << item << nobody << true << true;
        }
        QTest::newRow("one user: no accounts menu") << MenuItem::accounts << one << false << true;
        QTest::newRow("two users: accounts menu") << MenuItem::accounts << two << true << true;
        for (const MenuItem item : { MenuItem::importPasswords, MenuItem::exportPasswords }) {
            QTest::addRow("locked vault: %s disabled", qPrintable(enumText(item))) << item << locked << true << false;
        }
        for (const MenuItem item : { MenuItem::addKey, MenuItem::manageAccounts }) {
            QTest::addRow("locked vault: %s enabled", qPrintable(enumText(item))) << item << locked << true << true;
        }
        QTest::newRow("importing: import disabled") << MenuItem::importPasswords << importing << true << false;
        QTest::newRow("importing: export disabled") << MenuItem::exportPasswords << importing << true << false;
        QTest::newRow("exporting: import disabled") << MenuItem::importPasswords << exporting << true << false;
        QTest::newRow("old version present: clean-up item") << MenuItem::cleanupPreviousVersion << one << true << true;
        QTest::newRow("old version cleaned up: no clean-up item")
            << MenuItem::cleanupPreviousVersion << cleanedUp << false << true;
        QTest::newRow("updater cannot check") << MenuItem::checkForUpdates << one << true << false;
        QTest::newRow("updater can check") << MenuItem::checkForUpdates << canUpdate << true << true;
    }
    void itemsFollowTheApplicationState()
    {
        QFETCH(MenuItem, item);
        QFETCH(Inputs, inputs);
        QFETCH(bool, present);
        QFETCH(bool, enabled);
        QCOMPARE(MenuRules::state(item, inputs), (State { present, enabled }));
    }

    void titlesEndAsTheMenusWriteThem()
    {
        QCOMPARE(enumText(MenuItem::checkForUpdates), u"Check for Updates\u2026");
        QCOMPARE(enumText(MenuItem::addKey), u"Add Key...");
    }
};

QTEST_GUILESS_MAIN(TestMenuRules)
#include "TestMenuRules.moc"
