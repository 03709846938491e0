#include <QTest>

#include "core/Account/UserStore.h"
#include "platform/Keychain/linux/SecretServiceKeychain.h"
#include "tests/support/KeyringSession.h"

using namespace quillmar;

namespace {

const QString StoreService = QStringLiteral("com.quillmar.QuillmarGoTests.userStore");

} // namespace

// The store once over a real Secret Service: what one store saves, a second one reads.
class TestUserStoreSecretService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountsSurviveTheStore()
    {
        const auto keychain = std::make_shared<platform::SecretServiceKeychain>(StoreService, std::nullopt);
        const UserId id = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
        {
            UserStore store(keychain, {});
            QVERIFY(store.isPersisting());
            store.addUser(User::make(u"ann@example.com"_qs, u"Ann"_qs, id, {}));
        }
        UserStore again(keychain, {});
        QCOMPARE(again.users().size(), 1);
        QCOMPARE(again.activeUser()->id(), id);
        again.logoutAll();
        QVERIFY(UserStore(keychain, {}).users().isEmpty());
    }
};

int main(int argc, char** argv)
{
    return test::runInThrowawayKeyring(argc, argv, [](int innerArgc, char** innerArgv) {
        QCoreApplication app(innerArgc, innerArgv);
        TestUserStoreSecretService test;
        return QTest::qExec(&test, innerArgc, innerArgv);
    });
}

#include "TestUserStoreSecretService.moc"
