#include <QTest>

#include "app/MainWindow/PasswordMenuEntries.h"
#include "core/Vault/VaultObject.h"

using namespace quillmar;
using Permission = VaultUser::PermissionOptions;

namespace {

UserId menuHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

// Each entry as "<title>:<on|off>", the shape a reader checks the menu by.
QStringList describedMenu(const QList<PasswordMenuEntries::Entry>& entries)
{
    QStringList lines;
    for (const PasswordMenuEntries::Entry& entry : entries) {
        lines.append(entry.title + (entry.enabled ? u":on"_qs : u":off"_qs));
    }
    return lines;
}

} // namespace

class TestPasswordMenuEntries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titlesAndEnabling_data()
    {
        // focused: -1 = no item; otherwise the holder's permission on the focused item.
        QTest::addColumn<bool>("hasAnyUser");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QStringList>("expected");

        const int owner = int(Permission::owner.rawValue());
        const int viewOnly = int((Permission::use | Permission::view).rawValue());
        const int editShare
            = int((Permission::use | Permission::view | Permission::edit | Permission::share).rawValue());
        QTest::newRow("no account") << false << -1
                                    << QStringList { u"Search:off"_qs, u"Toggle Favorite:off"_qs,
                                           u"Edit Password:off"_qs, u"Delete Password:off"_qs,
                                           u"Share Password...:off"_qs };
        QTest::newRow("account, nothing focused")
            << true << -1
            << QStringList { u"Search:on"_qs, u"Toggle Favorite:off"_qs, u"Edit Password:off"_qs,
                   u"Delete Password:off"_qs, u"Share Password...:off"_qs };
        QTest::newRow("own item") << true << owner
                                  << QStringList { u"Search:on"_qs, u"Toggle Favorite:on"_qs, u"Edit Password:on"_qs,
                                         u"Delete Password:on"_qs, u"Share Password...:on"_qs };
        QTest::newRow("shared, view only: no edit, no share")
            << true << viewOnly
            << QStringList { u"Search:on"_qs, u"Toggle Favorite:on"_qs, u"Edit Password:off"_qs, u"Remove Share:on"_qs,
                   u"Share Password...:off"_qs };
        QTest::newRow("shared with edit and share rights")
            << true << editShare
            << QStringList { u"Search:on"_qs, u"Toggle Favorite:on"_qs, u"Edit Password:on"_qs, u"Remove Share:on"_qs,
                   u"Share Password...:on"_qs };
    }

    void titlesAndEnabling()
    {
        QFETCH(bool, hasAnyUser);
        QFETCH(int, focused);
        QFETCH(QStringList, expected);

        std::shared_ptr<VaultObject> object;
        if (focused >= 0) {
            object = VaultObject::make(menuHolder(), u"user"_qs, u"pw"_qs);
            object->setUsers({ VaultUser(menuHolder(), u"h@example.com"_qs, u"Hal"_qs, Permission(quint32(focused))) });
        }
        QCOMPARE(describedMenu(PasswordMenuEntries::entries(hasAnyUser, object.get())), expected);
    }

    void namesShortcutsAndSections()
    {
        const QList<PasswordMenuEntries::Entry> entries = PasswordMenuEntries::entries(true, nullptr);
        QStringList described;
        for (const PasswordMenuEntries::Entry& entry : entries) {
            described.append(QString::number(entry.section) + u' ' + entry.shortcut.toString() + u' ' + entry.name);
        }
        QCOMPARE(described,
            (QStringList { u"1 Ctrl+F com.quillmar.searchPassword"_qs, u"2 Ctrl+Shift+F com.quillmar.toggleFavorite"_qs,
                u"2 Ctrl+E com.quillmar.editPassword"_qs, u"2 Ctrl+Backspace com.quillmar.deletePassword"_qs,
                u"3 Ctrl+S com.quillmar.sharePassword"_qs }));
    }
};

QTEST_GUILESS_MAIN(TestPasswordMenuEntries)
#include "TestPasswordMenuEntries.moc"
