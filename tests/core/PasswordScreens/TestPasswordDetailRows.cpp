#include <QTest>

#include "core/Foundation/DateExtensions.h"
#include "core/PasswordScreens/PasswordDetailRows.h"
#include "core/Vault/VaultObject.h"

using namespace quillmar;
using Rows = PasswordDetailRows;
using Permission = VaultUser::PermissionOptions;

namespace {

UserId detailHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

UserId detailOwner()
{
    return *UserId::fromString(u"9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
}

// The card as "<kind>[:title=detail]" lines plus "view" when the password may be revealed, so a
// table row states the whole card at a glance.
QStringList describedCard(const Rows::Content& content)
{
    static const char* const kinds[] = { "username", "password", "passkey", "otp", "sharedBy", "permission" };
    QStringList lines;
    for (const Rows::CardRow& row : content.cardRows) {
        QString line = QString::fromLatin1(kinds[int(row.kind)]);
        if (!row.title.isEmpty()) {
            line += u':' + row.title + u'=' + row.detail;
        }
        lines.append(line);
    }
    if (content.canViewPassword) {
        lines.append(u"view"_qs);
    }
    return lines;
}

} // namespace

class TestPasswordDetailRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void card_data()
    {
        // holder: -1 = no entry of the holder in the item's users; otherwise its permission value.
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("holder");
        QTest::addColumn<bool>("withOwnerEntry");
        QTest::addColumn<bool>("withOTP");
        QTest::addColumn<QStringList>("expected");

        const int owner = int(Permission::owner.rawValue());
        const int use = int(Permission::use.rawValue());
        const int useView = int((Permission::use | Permission::view).rawValue());
        QTest::newRow("own item") << u"pw"_qs << owner << false << false
                                  << QStringList { u"username"_qs, u"password"_qs, u"view"_qs };
        QTest::newRow("empty password: no password row")
            << QString() << owner << false << false << QStringList { u"username"_qs, u"view"_qs };
        QTest::newRow("no holder entry: not shared, not viewable")
            << u"pw"_qs << -1 << true << false << QStringList { u"username"_qs, u"password"_qs };
        QTest::newRow("shared with view")
            << u"pw"_qs << useView << true << false
            << QStringList { u"username"_qs, u"password"_qs, u"sharedBy:Shared by=Olivia Owner"_qs,
                   u"permission:Permission="_qs + Permission(quint32(useView)).description(), u"view"_qs };
        QTest::newRow("shared use only: no view")
            << u"pw"_qs << use << true << false
            << QStringList { u"username"_qs, u"password"_qs, u"sharedBy:Shared by=Olivia Owner"_qs,
                   u"permission:Permission="_qs + Permission(quint32(use)).description() };
        QTest::newRow("shared without owner entry: permission only")
            << u"pw"_qs << use << false << false
            << QStringList { u"username"_qs, u"password"_qs,
                   u"permission:Permission="_qs + Permission(quint32(use)).description() };
        QTest::newRow("one-time code after password")
            << u"pw"_qs << owner << false << true
            << QStringList { u"username"_qs, u"password"_qs, u"otp"_qs, u"view"_qs };
    }

    void card()
    {
        QFETCH(QString, password);
        QFETCH(int, holder);
        QFETCH(bool, withOwnerEntry);
        QFETCH(bool, withOTP);
        QFETCH(QStringList, expected);

        auto object = VaultObject::make(detailHolder(), u"user"_qs, password);
        QList<VaultUser> users;
        if (withOwnerEntry) {
            users.append(VaultUser(detailOwner(), u"o@example.com"_qs, u"Olivia Owner"_qs, Permission::owner));
        }
        if (holder >= 0) {
            users.append(VaultUser(detailHolder(), u"h@example.com"_qs, u"Hal"_qs, Permission(quint32(holder))));
        }
        object->setUsers(users);
        if (withOTP) {
            object->setUsages({ VaultUsage(CredOTPAuth::withURI(u"otpauth://totp/x?secret=JBSWY3DPEHPK3PXP"_qs)) });
        }

        QCOMPARE(describedCard(Rows::content(*object)), expected);
    }

    void footersWebsitesNoteAndDates_data()
    {
        QTest::addColumn<bool>("twoFactor");
        QTest::addColumn<bool>("chime");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("passwordChanged");
        QTest::addColumn<QStringList>("footers");
        QTest::addColumn<QStringList>("datePrefixes");

        QTest::newRow("nothing") << false << false << false << false << QStringList()
                                 << QStringList { u"Created: "_qs };
        QTest::newRow("both flags, two-factor first; updated wins over password change")
            << true << true << true << true << QStringList { u"Two-Factor enabled"_qs, u"Chime MFA enabled"_qs }
            << QStringList { u"Created: "_qs, u"Modified: "_qs };
        QTest::newRow("only a password change: no colon")
            << false << true << false << true << QStringList { u"Chime MFA enabled"_qs }
            << QStringList { u"Created: "_qs, u"Modified "_qs };
    }

    void footersWebsitesNoteAndDates()
    {
        QFETCH(bool, twoFactor);
        QFETCH(bool, chime);
        QFETCH(bool, updated);
        QFETCH(bool, passwordChanged);
        QFETCH(QStringList, footers);
        QFETCH(QStringList, datePrefixes);

        const QDateTime created(QDate(2024, 1, 5), QTime(9, 30), Qt::UTC);
        const QDateTime later(QDate(2024, 3, 7), QTime(18, 5), Qt::UTC);
        auto object = VaultObject::make(detailHolder(), u"user"_qs, u"pw"_qs);
        QList<VaultMeta> meta { VaultMeta(VaultMeta::CreatedAt(created)) };
        if (twoFactor) {
            meta.append(VaultMeta(VaultMeta::TwoFactor(true)));
        }
        if (chime) {
            meta.append(VaultMeta(VaultMeta::ChimeTwoFactor(true)));
        }
        if (updated) {
            meta.append(VaultMeta(VaultMeta::UpdatedAt(later)));
        }
        if (passwordChanged) {
            meta.append(VaultMeta(
                VaultMeta::PasswordHistory(PasswordHistoryItem(u"user"_qs, u"old"_qs, detailHolder(), later))));
        }
        object->setMeta(meta);

        const Rows::Content content = Rows::content(*object);
        QCOMPARE(content.footers, footers);
        QCOMPARE(content.dateLines.size(), datePrefixes.size());
        QCOMPARE(content.dateLines.value(0), datePrefixes.value(0) + shortString(created));
        if (datePrefixes.size() > 1) {
            QCOMPARE(content.dateLines.value(1), datePrefixes.value(1) + shortString(later));
        }
    }

    void websitesInUsageOrderThenPackage()
    {
        auto object = VaultObject::make(detailHolder(), u"user"_qs, u"pw"_qs);
        object->setUsages({ VaultUsage(CredWeb(u"first.example.com"_qs, u"https://first.example.com/login"_qs)),
            VaultUsage(CredAndroid(u"com.example.app"_qs, u"App"_qs)),
            VaultUsage(CredWeb(u"second"_qs, u"intranet"_qs)) });

        const Rows::Content content = Rows::content(*object);
        const QList<Rows::WebsiteRow> expected {
            { u"website"_qs, u"https://first.example.com/login"_qs, true },
            { u"website"_qs, u"intranet"_qs, false },
            { u"package name"_qs, u"com.example.app"_qs, false },
        };
        QCOMPARE(content.websiteRows, expected);
        QCOMPARE(content.note, std::nullopt);

        object->setNote(u"door code 1234"_qs);
        QCOMPARE(Rows::content(*object).note, std::optional<QString>(u"door code 1234"_qs));
    }
};

QTEST_GUILESS_MAIN(TestPasswordDetailRows)
#include "TestPasswordDetailRows.moc"
