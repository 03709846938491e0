#include <QTest>

#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/KeychainContract.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using platform::KeychainError;
using platform::MemoryKeychain;

class TestMemoryKeychain : public test::KeychainContract {
    Q_OBJECT

protected:
    std::unique_ptr<platform::Keychain> makeKeychain(const QString& service) override
    {
        return std::make_unique<MemoryKeychain>(service);
    }

private Q_SLOTS:
    void errorTextsNameOperationServiceAndKey_data()
    {
        QTest::addColumn<MemoryKeychain::Call>("call");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read") << MemoryKeychain::Call::Data
                              << u"SecItemCopyMatching(com.quillmar.QuillmarGoTests,Users) failed: -25308 - Locked"_qs;
        QTest::newRow("write") << MemoryKeychain::Call::Set
                               << u"SecItemAdd(com.quillmar.QuillmarGoTests,Users) failed: -25308 - Locked"_qs;
        QTest::newRow("delete") << MemoryKeychain::Call::Remove
                                << u"SecItemDelete(com.quillmar.QuillmarGoTests,Users) failed: -25308 - Locked"_qs;
    }
    void errorTextsNameOperationServiceAndKey()
    {
        QFETCH(MemoryKeychain::Call, call);
        QFETCH(QString, expected);
        MemoryKeychain keychain;
        keychain.failNext(call, -25308, u"Locked"_qs);
        try {
            if (call == MemoryKeychain::Call::Data) {
                keychain.data(u"Users"_qs);
            } else if (call == MemoryKeychain::Call::Set) {
                keychain.set("x", u"Users"_qs);
            } else {
                keychain.remove(u"Users"_qs);
            }
            QFAIL("the scripted failure was not thrown");
        } catch (const KeychainError& error) {
            QCOMPARE(error.userMessage(), expected);
            QCOMPARE(error.code(), -25308);
        }
        QCOMPARE(KeychainError(KeychainError::Operation::Unexpected, {}, {}, 0, {}).userMessage(),
            u"Unexpected error: 0 - "_qs);
    }

    void withoutAServiceItemsGoUnderTheProducts()
    {
        QCOMPARE(MemoryKeychain(QString(), std::nullopt).service(), u"com.quillmar.quillmarGo"_qs);
        QCOMPARE(MemoryKeychain(u"other"_qs, std::nullopt).service(), u"other"_qs);
    }

    void failuresOfClearAndListingAreAnswersNotExceptions()
    {
        MemoryKeychain keychain;
        keychain.putRaw(u"Users"_qs, "[]");
        keychain.failNext(MemoryKeychain::Call::Clear, -25308, u"Locked"_qs);
        QCOMPARE(keychain.clear(), false);
        QCOMPARE(keychain.items().size(), 1);

        LogStore::shared().clear();
        keychain.failNext(MemoryKeychain::Call::AllKeys, -25308, u"Locked"_qs);
        QCOMPARE(keychain.getAllItems(), std::nullopt);
        keychain.failNext(MemoryKeychain::Call::Data, -25293, u"Denied"_qs);
        QCOMPARE(keychain.getAllItems(), std::nullopt);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            (QStringList { u"Failed to retrieve all keychain items: -25308"_qs,
                u"Failed to retrieve all keychain items: -25293"_qs }));
        QCOMPARE(KeychainError::Domain.toString(), u"com.quillmar.Keychain"_qs);
    }

    void scriptedFailuresAreOneShotOrPermanent()
    {
        MemoryKeychain keychain;
        keychain.putRaw(u"Users"_qs, "[]");
        keychain.failNext(MemoryKeychain::Call::Data);
        QVERIFY_THROWS_EXCEPTION(KeychainError, keychain.data(u"Users"_qs));
        QCOMPARE(keychain.data(u"Users"_qs), QByteArray("[]"));

        keychain.failAlways(MemoryKeychain::Call::Set);
        QVERIFY_THROWS_EXCEPTION(KeychainError, keychain.set("[1]", u"Users"_qs));
        QVERIFY_THROWS_EXCEPTION(KeychainError, keychain.set("[1]", u"Users"_qs));
        QCOMPARE(keychain.items().value(u"Users"_qs), QByteArray("[]"));
        QCOMPARE(keychain.callCount(MemoryKeychain::Call::Set), 2);

        keychain.clearFailures();
        keychain.set("[1]", u"Users"_qs);
        QCOMPARE(keychain.items().value(u"Users"_qs), QByteArray("[1]"));
    }
};

QTEST_GUILESS_MAIN(TestMemoryKeychain)
#include "TestMemoryKeychain.moc"
