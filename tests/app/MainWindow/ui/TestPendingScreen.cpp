#include <QLabel>
#include <QTest>

#include "app/MainWindow/ui/EditPasswordView.h"
#include "app/Sharing/ui/SharePasswordView.h"
#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultUsage.h"

using namespace quillmar;

// The share sheet shows outside text (an item's title, an address) as it is, never as markup.
class TestPendingScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsAnItemsTitleAsPlainText()
    {
        const UserId userId = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
        const QString title = u"<b>Bank</b> <img src=\"file:///etc/passwd\">"_qs;
        auto object = VaultObject::make(userId, u"user"_qs, u"pw"_qs);
        object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, userId, {});

        EditPasswordView edit(user, object);
        SharePasswordView share(user, object);
        auto* heading = share.findChild<QLabel*>(u"shareHeading"_qs);
        QVERIFY(heading);
        QCOMPARE(heading->text(), u"Share password of "_qs + object->title());
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QCOMPARE(edit.accessibleName(), u"Edit Password"_qs);
        QCOMPARE(share.accessibleName(), u"Share Password"_qs);
    }
};

QTEST_MAIN(TestPendingScreen)
#include "TestPendingScreen.moc"
