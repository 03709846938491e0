#include "tests/support/KeychainContract.h"

#include <QTest>

namespace quillmar::test {

void KeychainContract::storesUpdatesAndDeletesItems()
{
    const auto keychain = makeKeychain(QStringLiteral("com.quillmar.contract.items"));
    keychain->clear();
    QCOMPARE(keychain->data(QStringLiteral("Users")), std::nullopt);

    keychain->set("[1]", QStringLiteral("Users"));
    QCOMPARE(keychain->data(QStringLiteral("Users")), QByteArray("[1]"));
    keychain->set("[1,2]", QStringLiteral("Users"));
    QCOMPARE(keychain->data(QStringLiteral("Users")), QByteArray("[1,2]"));
    QCOMPARE(keychain->allKeys(), QStringList { QStringLiteral("Users") });

    keychain->remove(QStringLiteral("Users"));
    QCOMPARE(keychain->data(QStringLiteral("Users")), std::nullopt);
    // Deleting what is not there succeeds.
    keychain->remove(QStringLiteral("Users"));
}

void KeychainContract::keepsBinaryAndEmptyData()
{
    const auto keychain = makeKeychain(QStringLiteral("com.quillmar.contract.binary"));
    keychain->clear();
    const QByteArray binary("\x00\xff\x01\"quoted\"\n", 12);
    keychain->set(binary, QStringLiteral("binary"));
    keychain->set(QByteArray(), QStringLiteral("empty"));
    QCOMPARE(keychain->data(QStringLiteral("binary")), binary);
    QCOMPARE(keychain->data(QStringLiteral("empty")), QByteArray());
    keychain->clear();
}

void KeychainContract::listsAndClearsOnlyItsOwnService()
{
    const auto mine = makeKeychain(QStringLiteral("com.quillmar.contract.mine"));
    const auto other = makeKeychain(QStringLiteral("com.quillmar.contract.other"));
    mine->clear();
    other->clear();
    mine->set("b", QStringLiteral("vaultSessionCache"));
    mine->set("a", QStringLiteral("Cached Key Data"));
    other->set("c", QStringLiteral("Users"));

    QCOMPARE(mine->allKeys(), (QStringList { QStringLiteral("Cached Key Data"), QStringLiteral("vaultSessionCache") }));
    QCOMPARE(mine->data(QStringLiteral("Users")), std::nullopt);
    const QMap<QString, QByteArray> mineItems { { QStringLiteral("Cached Key Data"), "a" },
        { QStringLiteral("vaultSessionCache"), "b" } };
    QCOMPARE(mine->getAllItems(), std::optional(mineItems));

    QVERIFY(mine->clear());
    QCOMPARE(mine->allKeys(), QStringList());
    QCOMPARE(mine->getAllItems(), std::optional(QMap<QString, QByteArray>()));
    // Clearing what is already empty succeeds.
    QVERIFY(mine->clear());
    QCOMPARE(other->data(QStringLiteral("Users")), QByteArray("c"));
    other->clear();
}

} // namespace quillmar::test
