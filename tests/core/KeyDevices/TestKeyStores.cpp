#include <QTest>

#include "base/LogStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/LogLines.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using platform::MemoryKeychain;
using quillmar::test::logLines;

namespace {

const UserId FirstUser = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const UserId SecondUser = *UserId::fromString(u"22222222-2222-4222-8222-222222222222");
const SerialNumber FirstSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const SerialNumber SecondSerial = *SerialNumber::fromString(u"AA:BB:CC:DD:EE:FF"_qs);

CachedKeyData cached(const UserId& user, const SerialNumber& serial, const QByteArray& kek)
{
    return CachedKeyData { KeyEncryptionKey(kek), serial, user };
}

} // namespace

class TestKeyStores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void serialNumbersAreOneFlatArray()
    {
        auto keychain = std::make_shared<MemoryKeychain>();
        const SerialNumberStore store(keychain);
        QCOMPARE(keychain->items().value(u"Serial Numbers"_qs), QByteArray("[]"));
        store.saveSerialNumber(SecondSerial, FirstUser);
        store.saveSerialNumber(FirstSerial, FirstUser);
        store.saveSerialNumber(SecondSerial, SecondUser);
        QCOMPARE(store.count(), 2);
        QCOMPARE(store.serialNumber(FirstUser)->text(), FirstSerial.text());
        QCOMPARE(keychain->items().value(u"Serial Numbers"_qs),
            QByteArray(R"(["11111111-1111-4111-8111-111111111111","0A:1B:2C:3D:4E:5F",)"
                       R"("22222222-2222-4222-8222-222222222222","AA:BB:CC:DD:EE:FF"])"));
        store.deleteSerialNumber(FirstUser);
        QCOMPARE(store.allUserIds(), QList<UserId> { SecondUser });
    }

    void unreadableSerialNumbersStoreNothingUntilDeleteAll()
    {
        auto keychain = std::make_shared<MemoryKeychain>();
        const SerialNumberStore store(keychain);
        const QByteArray odd = R"(["11111111-1111-4111-8111-111111111111"])";
        keychain->putRaw(u"Serial Numbers"_qs, odd);
        QCOMPARE(store.count(), 0);
        store.saveSerialNumber(FirstSerial, FirstUser);
        QCOMPARE(keychain->items().value(u"Serial Numbers"_qs), odd);
        store.deleteAllSerialNumbers();
        store.saveSerialNumber(FirstSerial, FirstUser);
        QCOMPARE(store.count(), 1);

        keychain->failNext(MemoryKeychain::Call::Data);
        const int writes = keychain->callCount(MemoryKeychain::Call::Set);
        store.saveSerialNumber(SecondSerial, SecondUser);
        QCOMPARE(keychain->callCount(MemoryKeychain::Call::Set), writes);
    }

    void cachedKeyDataIsReplacedInPlace()
    {
        auto keychain = std::make_shared<MemoryKeychain>();
        const CachedKeyStore store(keychain);
        // Written by hand with an upper-case user id, which still matches.
        keychain->putRaw(u"Cached Key Data"_qs,
            R"([{"KEK":"AQI=","serialNumber":"0A:1B:2C:3D:4E:5F","userId":"11111111-1111-4111-8111-111111111111"},)"
            R"({"KEK":"AwQ=","serialNumber":"AA:BB:CC:DD:EE:FF","userId":"22222222-2222-4222-8222-222222222222"}])");
        QCOMPARE(store.cachedKeyData(FirstUser)->KEK.rawValue(), QByteArray("\x01\x02"));

        store.saveCachedKeyData(cached(FirstUser, FirstSerial, "\x05\x06"));
        QCOMPARE(
            logLines(u"Generic", LogLevel::Info), QStringList { u"Cached key for <private> exists. true false"_qs });
        store.saveCachedKeyData(
            cached(UserId(QUuid(u"33333333-3333-4333-8333-333333333333"_qs)), SecondSerial, "\x07"));
        QCOMPARE(keychain->items().value(u"Cached Key Data"_qs),
            QByteArray(
                R"([{"KEK":"BQY=","serialNumber":"0A:1B:2C:3D:4E:5F","userId":"11111111-1111-4111-8111-111111111111"},)"
                R"({"KEK":"AwQ=","serialNumber":"AA:BB:CC:DD:EE:FF","userId":"22222222-2222-4222-8222-222222222222"},)"
                R"({"KEK":"Bw==","serialNumber":"AA:BB:CC:DD:EE:FF","userId":"33333333-3333-4333-8333-333333333333"}])"));
        QCOMPARE(store.count(), 3);
        store.deleteItem(SecondUser);
        QCOMPARE(store.count(), 2);
        store.deleteAllItems();
        QCOMPARE(keychain->items().value(u"Cached Key Data"_qs), QByteArray("[]"));
    }

    // An entry this version reads keeps the keys it does not know; one it cannot read stays whole
    // until its user's data is saved again, which then takes its place.
    void cachedKeyDataKeepsWhatThisVersionCannotRead()
    {
        auto keychain = std::make_shared<MemoryKeychain>();
        const CachedKeyStore store(keychain);
        const QByteArray unreadable
            = R"({"KEK":{"sealed":"AQI="},"serialNumber":"AA:BB:CC:DD:EE:FF","userId":"22222222-2222-4222-8222-222222222222"})";
        keychain->putRaw(u"Cached Key Data"_qs,
            R"([{"KEK":"AQI=","serialNumber":"0A:1B:2C:3D:4E:5F","userId":"11111111-1111-4111-8111-111111111111",)"
            R"("keyFamily":"fob2"},)"
                + unreadable + "]");
        QCOMPARE(store.count(), 1);

        store.saveCachedKeyData(cached(FirstUser, SecondSerial, "\x05\x06"));
        QCOMPARE(keychain->items().value(u"Cached Key Data"_qs),
            R"([{"KEK":"BQY=","keyFamily":"fob2","serialNumber":"AA:BB:CC:DD:EE:FF","userId":"11111111-1111-4111-8111-111111111111"},)"
                + unreadable + "]");

        store.saveCachedKeyData(cached(SecondUser, FirstSerial, "\x07"));
        QCOMPARE(keychain->items().value(u"Cached Key Data"_qs),
            QByteArray(
                R"([{"KEK":"BQY=","keyFamily":"fob2","serialNumber":"AA:BB:CC:DD:EE:FF","userId":"11111111-1111-4111-8111-111111111111"},)"
                R"({"KEK":"Bw==","serialNumber":"0A:1B:2C:3D:4E:5F","userId":"22222222-2222-4222-8222-222222222222"}])"));
        QCOMPARE(store.count(), 2);
    }

    void cachedKeyDataOpensTheSealedKEK()
    {
        const EncryptionKey deviceKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
        const KeyEncryptionKey kek(QByteArray(32, '\x42'));
        const GCMObject<KeyEncryptionKey> sealed = encrypt(deviceKey, kek, Nonce(QByteArray(12, '\x01')));

        const CachedKeyData data = CachedKeyData::fromVaultKey(FirstUser, FirstSerial, deviceKey, sealed);
        QCOMPARE(data.KEK.rawValue(), kek.rawValue());
        QCOMPARE(data.userId, FirstUser);
        QCOMPARE(data.serialNumber.text(), FirstSerial.text());

        const EncryptionKey otherKey(AESKey(QByteArray(16, '\x09')));
        QVERIFY_THROWS_EXCEPTION(std::exception, CachedKeyData::fromVaultKey(FirstUser, FirstSerial, otherKey, sealed));
        QCOMPARE(logLines(u"Generic", LogLevel::Error).size(), 1);
    }

    void aUserWithoutKeyFailsBeforeAnyDecryption_data()
    {
        QTest::addColumn<bool>("hasSerial");
        QTest::addColumn<bool>("hasKey");
        QTest::newRow("no serial number") << false << true;
        QTest::newRow("no encryption key") << true << false;
    }
    void aUserWithoutKeyFailsBeforeAnyDecryption()
    {
        QFETCH(bool, hasSerial);
        QFETCH(bool, hasKey);
        // A sealed value no key opens: reaching the decryption would log its failure.
        const GCMObject<KeyEncryptionKey> garbage(QByteArray(40, '\0'), Nonce(QByteArray(12, '\0')), std::nullopt);
        const auto code = test::thrownCode<CachedKeyDataError>([&] {
            CachedKeyData::fromVaultKey(FirstUser, hasSerial ? std::optional(FirstSerial) : std::nullopt,
                hasKey ? std::optional(EncryptionKey(AESKey(QByteArray(16, '\x01')))) : std::nullopt, garbage);
        });
        QCOMPARE(code, CachedKeyDataError::Code::userIsNotKey);
        QVERIFY(logLines(u"Generic").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeyStores)
#include "TestKeyStores.moc"
