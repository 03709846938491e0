#include <QTest>

#include "app/Shell/QMKey.h"
#include "app/Shell/QMUserData.h"
#include "tests/support/KeyedArchiveWriter.h"

using namespace quillmar;
using test::KeyedArchiveWriter;

namespace {

const QStringList KeyClasses { QStringLiteral("QMKey"), QStringLiteral("NSObject") };
const QStringList UserDataClasses { QStringLiteral("Quillmar.QMUserData"), QStringLiteral("NSObject") };

QByteArray kek()
{
    return QByteArray::fromHex("00112233445566778899aabbccddeeff");
}

KeyedArchiveWriter userData()
{
    KeyedArchiveWriter writer(UserDataClasses);
    writer.setData(u"kekData"_qs, kek())
        .setString(u"keyId"_qs, u"00:11:22:33:44:55"_qs)
        .setString(u"userId"_qs, u"6B29FC40-CA47-1067-B31D-00DD010662DA"_qs);
    return writer;
}

// Written by Python's plistlib (another writer than ours): a key with UID 65537, mode -5, a nil e-mail,
// a non-ASCII name and "AutomaticallyUnlockDevice" false.
const char PlistlibKey[]
    = "62706c6973743030d4010203040506272a5924617263686976657258246f626a656374735424746f70582476657273696f6e5f100f4e"
      "534b657965644172636869766572a607081e1f202155246e756c6cdb090a0b0c0d0e0f101112131415161718191a1b1c1d155624636c"
      "6173735f10194175746f6d61746963616c6c79556e6c6f636b4465766963655c426174746572794c6576656c5a446174654f66667365"
      "745a446572697665644b657955456d61696c544d6f6465544e616d655c53657269616c4e756d626572535549445f100f69735175696c"
      "6c6d6172476f694f538005081007233ff80000000000008004800013fffffffffffffffb8003800212000100015f101130303a31313a"
      "32323a33333a34343a353569005300630068006c00fc007300730065006c4f1010000102030405060708090a0b0c0d0e0fd222232425"
      "5824636c61737365735a24636c6173736e616d65a2252655514d4b6579584e534f626a656374d1282954726f6f74800112000186a000"
      "080011001b0024002900320044004b00510068006f008b009800a300ae00b400b900be00cb00cf00e100e300e400e600ef00f100f300"
      "fc00fe010001050119012c013f0144014d0158015b0161016a016d0172017400000000000002010000000000000"
      "02b00000000000000000000000000000179";

} // namespace

class TestArchivedRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aKeyReadsEveryArchivedValue()
    {
        const QUuid peripheral = QUuid::fromString(u"{8f14e45f-ceea-467a-9575-d5d1e2a1c0aa}"_qs);
        const QDateTime date(QDate(2022, 3, 4), QTime(5, 6, 7, 500), Qt::UTC);
        KeyedArchiveWriter writer(KeyClasses);
        writer.setInteger(u"Mode"_qs, -5)
            .setMutableString(u"SerialNumber"_qs, u"00:11:22:33:44:55"_qs)
            .setMutableData(u"DerivedKey"_qs, kek())
            .setInteger(u"UID"_qs, 65537)
            .setInteger(u"FirmwareVersion"_qs, 0x10203)
            .setInteger(u"BatteryLevel"_qs, 87)
            .setDate(u"Date"_qs, date)
            .setDouble(u"DateOffset"_qs, -2.25)
            .setBool(u"Frozen"_qs, true)
            .setString(u"Name"_qs, u"Ann's fob ✓"_qs)
            // The archiver stores equal texts once: both values name one object.
            .setString(u"QuillmarAccountName"_qs, u"Ann's fob ✓"_qs)
            .setNil(u"Email"_qs)
            .setString(u"UserId"_qs, u"6b29fc40-ca47-1067-b31d-00dd010662da"_qs)
            .setUuid(u"PeripheralUUID"_qs, peripheral)
            .setBool(u"isQuillmarGoiOS"_qs, true)
            .setBool(u"LockOnWalkAway"_qs, true)
            .setDouble(u"PairedDate"_qs, 700000000.5)
            // Live state is never taken from an archive.
            .setBool(u"inRange"_qs, true)
            .setBool(u"isPaired"_qs, false)
            .setBool(u"isEnabled"_qs, true)
            .setBool(u"currentlyInPairing"_qs, true)
            .setBool(u"has2FAEnabled"_qs, true)
            .setInteger(u"RSSI"_qs, -40);
        const std::optional<QMKey> key = QMKey::decodeFromData(writer.toBinary());
        QVERIFY(key);
        QCOMPARE(key->mode, -5);
        QCOMPARE(key->serialNumber, u"00:11:22:33:44:55"_qs);
        QCOMPARE(key->derivedKey, kek());
        QCOMPARE(key->UID, quint16(1));
        QCOMPARE(key->firmwareVersion, quint16(0x0203));
        QCOMPARE(key->batteryLevel, quint16(87));
        QCOMPARE(key->date, date);
        QVERIFY(!key->lastUpdateDate);
        QCOMPARE(key->dateOffset, -2.25);
        QVERIFY(key->isFrozen);
        QCOMPARE(key->name, u"Ann's fob ✓"_qs);
        QCOMPARE(key->quillmarAccountName, u"Ann's fob ✓"_qs);
        QVERIFY(!key->email);
        QCOMPARE(key->userId, u"6b29fc40-ca47-1067-b31d-00dd010662da"_qs);
        QCOMPARE(key->peripheralUUID, peripheral);
        QVERIFY(key->isQuillmarGoiOS);
        QVERIFY(key->lockOnWalkAway);
        QCOMPARE(key->pairedDate, 700000000.5);
        QCOMPARE(key->RSSI, 127);
        QVERIFY(key->isPaired);
        QVERIFY(!key->inRange);
        QVERIFY(!key->isEnabled);
        QVERIFY(!key->currentlyInPairing);
        QVERIFY(!key->has2FAEnabled);
    }

    void automaticUnlockReadsTrueOnlyWhenNotArchivedFalse_data()
    {
        QTest::addColumn<int>("archived"); // -1: not archived
        QTest::addColumn<bool>("expected");
        QTest::newRow("not archived") << -1 << true;
        QTest::newRow("false") << 0 << false;
        QTest::newRow("true") << 1 << true;
    }
    void automaticUnlockReadsTrueOnlyWhenNotArchivedFalse()
    {
        QFETCH(int, archived);
        QFETCH(bool, expected);
        KeyedArchiveWriter writer(KeyClasses);
        if (archived >= 0) {
            writer.setBool(u"AutomaticallyUnlockDevice"_qs, archived == 1);
        }
        const std::optional<QMKey> key = QMKey::decodeFromData(writer.toBinary());
        QVERIFY(key);
        QCOMPARE(key->automaticallyUnlockDevice, expected);
        QVERIFY(!key->lockOnWalkAway);
    }

    void valuesOfAnotherKindReadAsAbsent()
    {
        KeyedArchiveWriter writer(KeyClasses);
        writer.setInteger(u"SerialNumber"_qs, 12)
            .setString(u"UID"_qs, u"42"_qs)
            .setString(u"DerivedKey"_qs, u"not bytes"_qs)
            .setData(u"Name"_qs, "bytes")
            .setString(u"Date"_qs, u"2022-01-01"_qs)
            .setData(u"PeripheralUUID"_qs, QByteArray(16, '\x01'))
            .setString(u"Frozen"_qs, u"yes"_qs);
        const std::optional<QMKey> key = QMKey::decodeFromData(writer.toBinary());
        QVERIFY(key);
        QVERIFY(!key->serialNumber);
        QCOMPARE(key->UID, quint16(0));
        QVERIFY(!key->derivedKey);
        QVERIFY(!key->name);
        QVERIFY(!key->date);
        QVERIFY(!key->peripheralUUID);
        QVERIFY(!key->isFrozen);
    }

    void descriptionsName()
    {
        QMKey key;
        key.UID = 42;
        key.inRange = true;
        key.batteryLevel = 7;
        key.serialNumber = u"0011"_qs;
        QCOMPARE(key.description(), u"Key (2a): In Range 007 Active, SN: 0011"_qs);
        key.serialNumber.reset();
        key.inRange = false;
        key.isFrozen = true;
        QCOMPARE(key.description(), u"Key (2a): Out of Range 007 Frozen, SN: null"_qs);

        const std::optional<QMUserData> record = QMUserData::decode(userData().toBinary());
        QVERIFY(record);
        QCOMPARE(record->description(), u"6B29FC40-CA47-1067-B31D-00DD010662DA: 00:11:22:33:44:55: 16 bytes"_qs);
    }

    void aForeignWriterIsRead()
    {
        const std::optional<QMKey> key = QMKey::decodeFromData(QByteArray::fromHex(PlistlibKey));
        QVERIFY(key);
        QCOMPARE(key->UID, quint16(1));
        QCOMPARE(key->mode, -5);
        QCOMPARE(key->batteryLevel, quint16(7));
        QCOMPARE(key->name, u"Schlüssel"_qs);
        QCOMPARE(key->serialNumber, u"00:11:22:33:44:55"_qs);
        QVERIFY(!key->email);
        QCOMPARE(key->derivedKey->size(), 16);
        QCOMPARE(key->dateOffset, 1.5);
        QVERIFY(!key->automaticallyUnlockDevice);
    }

    void userDataNeedsItsClassAndThreeValuesOfTheirKinds_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete") << userData().toBinary() << true;
        QTest::newRow("mutable values") << KeyedArchiveWriter(UserDataClasses)
                                               .setMutableData(u"kekData"_qs, kek())
                                               .setMutableString(u"keyId"_qs, u"00:11:22:33:44:55"_qs)
                                               .setString(u"userId"_qs, u"u"_qs)
                                               .toBinary()
                                        << true;
        QTest::newRow("keyId as bytes") << userData().setData(u"keyId"_qs, "00:11").toBinary() << false;
        QTest::newRow("kekData as text") << userData().setString(u"kekData"_qs, u"k"_qs).toBinary() << false;
        QTest::newRow("userId nil") << userData().setNil(u"userId"_qs).toBinary() << false;
        QTest::newRow("no kekData") << KeyedArchiveWriter(UserDataClasses)
                                           .setString(u"keyId"_qs, u"k"_qs)
                                           .setString(u"userId"_qs, u"u"_qs)
                                           .toBinary()
                                    << false;
        // Decoded with its one class allowed: a key record is no user's data, nor the reverse.
        QByteArray asKey = KeyedArchiveWriter(KeyClasses)
                               .setData(u"kekData"_qs, kek())
                               .setString(u"keyId"_qs, u"k"_qs)
                               .setString(u"userId"_qs, u"u"_qs)
                               .toBinary();
        QTest::newRow("another class") << asKey << false;
        QVERIFY(QMKey::decodeFromData(asKey));
        QVERIFY(!QMKey::decodeFromData(userData().toBinary()));
    }
    void userDataNeedsItsClassAndThreeValuesOfTheirKinds()
    {
        QFETCH(QByteArray, archive);
        QFETCH(bool, decodes);
        QCOMPARE(bool(QMUserData::decode(archive)), decodes);
    }

    void bytesThatAreNoBinaryKeyedArchiveGiveNoRecord()
    {
        const QByteArray key = KeyedArchiveWriter(KeyClasses).setInteger(u"UID"_qs, 3).toBinary();
        const QByteArray user = userData().toBinary();
        QList<QByteArray> bad { QByteArray(), "garbage", QByteArray(100, '\xff'),
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>",
            QByteArray("bplist00") + QByteArray(64, 0) };
        for (qsizetype cut = 1; cut < key.size(); cut += 7) {
            bad.append(key.left(cut));
        }
        for (qsizetype cut = 1; cut < user.size(); cut += 7) {
            bad.append(user.left(cut));
        }
        // Larger than any record: refused before it is parsed.
        KeyedArchiveWriter big(KeyClasses);
        big.setData(u"DerivedKey"_qs, QByteArray(70 * 1024, 'x'));
        bad.append(big.toBinary());
        for (const QByteArray& bytes : bad) {
            QVERIFY2(!QMKey::decodeFromData(bytes), bytes.left(16).toHex().constData());
            QVERIFY2(!QMUserData::decode(bytes), bytes.left(16).toHex().constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestArchivedRecords)
#include "TestArchivedRecords.moc"
