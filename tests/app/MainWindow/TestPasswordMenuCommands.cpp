#include <QTest>

#include <vector>

#include <QAction>

#include "app/MainWindow/PasswordMenuCommands.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"

using namespace quillmar;

class TestPasswordMenuCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachActionPostsItsNameWithTheFocusedItem()
    {
        NotificationCenter center;
        PasswordMenuCommands commands(center, [] { return true; });
        auto focused
            = VaultObject::make(*UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"), u"user"_qs, u"pw"_qs);
        focused->setUsers(
            { VaultUser(focused->userId(), u"h@example.com"_qs, u"Hal"_qs, VaultUser::PermissionOptions::owner) });

        QStringList posted;
        QList<QObject*> objects;
        std::vector<ObservationToken> tokens;
        for (QAction* action : commands.actions()) {
            if (!action->isSeparator()) {
                tokens.push_back(center.observe(action->objectName(), this, [&](const Notification& note) {
                    posted.append(note.name);
                    objects.append(note.object);
                }));
            }
        }

        QVERIFY(!commands.action(u"com.quillmar.toggleFavorite"_qs)->isEnabled());
        commands.setFocusedObject(focused);
        QVERIFY(commands.action(u"com.quillmar.toggleFavorite"_qs)->isEnabled());
        for (QAction* action : commands.actions()) {
            action->trigger();
        }
        QTRY_COMPARE(posted.size(), 5);
        QCOMPARE(posted,
            (QStringList { u"com.quillmar.searchPassword"_qs, u"com.quillmar.toggleFavorite"_qs,
                u"com.quillmar.editPassword"_qs, u"com.quillmar.deletePassword"_qs,
                u"com.quillmar.sharePassword"_qs }));
        QCOMPARE(objects, QList<QObject*>(5, focused.get()));

        // Sections are set apart by separators: search | favourite, edit, delete | share.
        QStringList shape;
        for (QAction* action : commands.actions()) {
            shape.append(action->isSeparator() ? u"-"_qs : action->text());
        }
        QCOMPARE(shape,
            (QStringList { u"Search"_qs, u"-"_qs, u"Toggle Favorite"_qs, u"Edit Password"_qs, u"Delete Password"_qs,
                u"-"_qs, u"Share Password..."_qs }));
    }

    // Reloading the focused item's users can make it a share of someone else's: the delete entry is
    // renamed and editing follows the right, without the selection changing.
    void theEntriesFollowTheFocusedItemsUsers()
    {
        NotificationCenter center;
        PasswordMenuCommands commands(center, [] { return true; });
        const UserId holder = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
        const UserId owner = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
        auto focused = VaultObject::make(holder, u"user"_qs, u"pw"_qs);
        focused->setUsers({ VaultUser(holder, u"h@example.com"_qs, u"Hal"_qs, VaultUser::PermissionOptions::owner) });
        commands.setFocusedObject(focused);
        QCOMPARE(commands.action(u"com.quillmar.deletePassword"_qs)->text(), u"Delete Password"_qs);
        QVERIFY(commands.action(u"com.quillmar.editPassword"_qs)->isEnabled());

        focused->setUsers({ VaultUser(holder, u"h@example.com"_qs, u"Hal"_qs,
                                { VaultUser::PermissionOptions::use, VaultUser::PermissionOptions::view }),
            VaultUser(owner, u"o@example.com"_qs, u"Olga"_qs, VaultUser::PermissionOptions::owner) });
        QCOMPARE(commands.action(u"com.quillmar.deletePassword"_qs)->text(), u"Remove Share"_qs);
        QVERIFY(!commands.action(u"com.quillmar.editPassword"_qs)->isEnabled());
    }
};

QTEST_MAIN(TestPasswordMenuCommands)
#include "TestPasswordMenuCommands.moc"
