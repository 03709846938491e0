#include <QTest>

#include "core/Account/User.h"
#include "core/Crypto/Bytes.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SecretInMemory.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::SecretInMemory;

namespace {

const UserId SignOutAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QByteArray signOutUtf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Seals an item whose password is `secret` as a client seals it (UTF-16 JSON text), wiping the text.
void addItemWithPassword(test::FakeVault& vault, const SecretInMemory& secret, int index)
{
    const QString number = QString::number(index);
    QByteArray plaintext = signOutUtf16(u"{\"type\":\"credBase\",\"username\":\"user"_qs + number
        + u"@example.com\",\"usages\":[{\"type\":\"credWeb\",\"url\":\"https://site"_qs + number
        + u".example\"}],\"meta\":[],\"password\":\""_qs);
    const qsizetype at = plaintext.size();
    plaintext += QByteArray(secret.size() * 2, '\0') + signOutUtf16(u"\"}"_qs);
    secret.writeUtf16(plaintext.data() + at);
    vault.addSealedItem(SignOutAnn, plaintext);
    Bytes::wipe(plaintext.data(), plaintext.size());
}

} // namespace

// What a sign-out leaves of the vault's passwords in the process's memory, in use or freed.
class TestSecretsAfterSignOut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The search finds the secret in each form it is kept in, and no longer once it is wiped; where
    // the allocator tells of its frees, a block let go of with the secret in it is counted as it goes.
    void theSearchSeesBothForms()
    {
        SecretInMemory secret;
        const bool watching = secret.watchFreedBlocks();
        QByteArray eightBit(secret.size(), Qt::Uninitialized);
        secret.writeLatin1(eightBit.data());
        QString utf16(secret.size(), QChar());
        secret.writeUtf16(reinterpret_cast<char*>(utf16.data()));
        QCOMPARE(secret.copies().eightBit, 1);
        QCOMPARE(secret.copies().utf16, 1);
        Bytes::wipe(eightBit.data(), eightBit.size());
        Bytes::wipe(utf16.data(), utf16.size() * 2);
        QCOMPARE(secret.copies().total(), 0);
        eightBit = QByteArray();
        QCOMPARE(secret.freedCopies(), 0);
        {
            QByteArray unwiped(secret.size(), Qt::Uninitialized);
            secret.writeLatin1(unwiped.data());
        }
        QCOMPARE(secret.freedCopies(), watching ? 1 : 0);
    }

    // Every item carries the secret as its password: once loaded it is in memory once an item at
    // least; after the sign-out nowhere, neither in the items nor in what opening them made and freed,
    // nor in the items of a store a reload replaced.
    void noPasswordOutlivesTheSignOut_data()
    {
        QTest::addColumn<int>("reloads");
        QTest::newRow("loaded once") << 0;
        QTest::newRow("reloaded twice") << 2;
    }

    void noPasswordOutlivesTheSignOut()
    {
        QFETCH(int, reloads);
        constexpr int Items = 2000;
        SecretInMemory secret;
        auto vault = std::make_unique<test::SignedInVault>();
        std::shared_ptr<User> ann = vault->signIn(SignOutAnn, u"ann@example.com"_qs, u"Ann"_qs);
        for (int i = 0; i < Items; ++i) {
            addItemWithPassword(vault->vault(), secret, i);
        }
        QCOMPARE(secret.copies().total(), 0);
        secret.watchFreedBlocks();

        const std::shared_ptr<VaultSessionManager> manager = vault->managerOf(*ann);
        {
            const auto items = await(manager->getAllVaultObjects());
            QCOMPARE(items.size(), Items);
            QCOMPARE(items.first()->password().size(), secret.size());
        }
        QVERIFY(secret.copies().total() >= Items);
        for (int i = 0; i < reloads; ++i) {
            const auto items = await(manager->reloadAllVaultObject());
            QCOMPARE(items.size(), Items);
        }

        manager->endVault();
        const SecretInMemory::Copies left = secret.copies();
        QVERIFY2(left.total() == 0 && secret.freedCopies() == 0,
            qPrintable(u"%1 copies of one byte a character and %2 of UTF-16 left, %3 blocks freed with one"_qs
                           .arg(left.eightBit)
                           .arg(left.utf16)
                           .arg(secret.freedCopies())));
    }
};

QTEST_GUILESS_MAIN(TestSecretsAfterSignOut)
#include "TestSecretsAfterSignOut.moc"
