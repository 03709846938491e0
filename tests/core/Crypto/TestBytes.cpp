#include <QTest>
#include <QtEndian>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/TypesafeWrapper.h"

using namespace quillmar;

namespace {
struct UserTag;
struct ItemTag;
using UserId = TypesafeWrapper<LowercaseUUID, UserTag>;
using ItemId = TypesafeWrapper<LowercaseUUID, ItemTag>;
} // namespace

class TestBytes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexTextToBytes_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("prefix and mixed case") << QStringLiteral("0x0a1B") << QByteArray("\x0a\x1b");
        QTest::newRow("odd digit count keeps lone digit") << QStringLiteral("abc") << QByteArray("\xab\x0c");
        QTest::newRow("upper-case X is no digit") << QStringLiteral("0X12") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("prefix alone") << QStringLiteral("0x") << QByteArray();
        QTest::newRow("space stops everything") << QStringLiteral("0a 1b") << QByteArray();
        QTest::newRow("non-ascii") << QStringLiteral("0aé") << QByteArray();
    }
    void hexTextToBytes()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, expected);
        QCOMPARE(Bytes::fromHex(hex), expected);
    }

    void bytesToHexText()
    {
        QCOMPARE(Bytes::toHexString(QByteArray("\x00\x0f\xa0", 3)), QStringLiteral("000fa0"));
        QCOMPARE(Bytes::toHexString({}), QString());
        QCOMPARE(Bytes::hexadecimalString(QByteArray("\x00\x0f\xa0", 3), 4, u"-"), QStringLiteral("000F-A0"));
        QCOMPARE(Bytes::hexadecimalString({}, 4, u"-"), QString());
    }

    void typedHexSkipsWhatIsNoDigit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("pairs across separators") << QStringLiteral("0a:1B\n2c") << QByteArray("\x0a\x1b\x2c");
        QTest::newRow("a stray character splits a byte") << QStringLiteral("0x1b") << QByteArray("\x00\x1b", 2);
        QTest::newRow("lone digits") << QStringLiteral("a-b") << QByteArray("\x0a\x0b");
        QTest::newRow("no digit at all") << QStringLiteral("xyz") << QByteArray();
        QTest::newRow("odd count: last digit alone") << QStringLiteral("abc") << QByteArray("\xab\x0c");
        QTest::newRow("0x prefix: the zero stands alone") << QStringLiteral("0x1f") << QByteArray("\x00\x1f", 2);
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void typedHexSkipsWhatIsNoDigit()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const std::optional<QByteArray> bytes = Bytes::hexStringToData(text);
        QCOMPARE(bytes.has_value(), !expected.isEmpty());
        QCOMPARE(bytes.value_or(QByteArray()), expected);
    }

    void displayFormsOfBytes()
    {
        QCOMPARE(Bytes::hexadecimal(QByteArray("\x0a\xff")), QStringLiteral("0AFF"));
        QCOMPARE(Bytes::hexadecimal({}), QString());
        QCOMPARE(Bytes::sha1Hexadecimal({}), QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
        QCOMPARE(Bytes::prettyJson("{\"a\":[1]}"),
            std::optional<QString>(QStringLiteral("{\n    \"a\": [\n        1\n    ]\n}\n")));
        QCOMPARE(Bytes::prettyJson("\"text\""), std::nullopt);
        QCOMPARE(Bytes::prettyJson("12"), std::nullopt);
        QCOMPARE(Bytes::prettyJson("{oops"), std::nullopt);
    }

    void secretsAreZeroedWhenTheirScopeEnds()
    {
        QByteArray secret("shared secret");
        QString pem = QStringLiteral("-----BEGIN PRIVATE KEY-----");
        {
            const Bytes::WipeOnExit wipeSecret(secret);
            const Bytes::WipeOnExit wipePem(pem);
        }
        QCOMPARE(secret, QByteArray(13, '\0'));
        QCOMPARE(pem, QString(27, QChar(0)));
    }

    void arrayOfBytesIsBigEndianAndSized()
    {
        const quint16 value = 0x0102;
        QCOMPARE(arrayOfBytes(value, 1), QByteArray("\x02"));
        QCOMPARE(arrayOfBytes(value, 4), QByteArray("\x00\x00\x01\x02", 4));
        QCOMPARE(arrayOfBytes(value, 0), QByteArray());
        QCOMPARE(arrayOfBytes(qint32(-2), 4), QByteArray("\xff\xff\xff\xfe"));
    }

    void integersToSizedBigEndianBytes()
    {
        const std::uint32_t word = 0x11223344;
        QCOMPARE(arrayOfBytes(word, 4), QByteArray("\x11\x22\x33\x44"));
        QCOMPARE(arrayOfBytes(word, 6), QByteArray("\x00\x00\x11\x22\x33\x44", 6));
        QCOMPARE(arrayOfBytes(word, 2), QByteArray("\x33\x44"));
        QCOMPARE(arrayOfBytes(word, 0), QByteArray());
        QCOMPARE(arrayOfBytes(qint16(-2), 2), QByteArray("\xff\xfe"));
        QCOMPARE(arrayOfBytes(quint64(1), 8), QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01", 8));
    }

    void bigEndianWordReadsOnlyWhatIsLeft_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("four bytes") << QByteArray("\x12\x34\x56\x78") << qsizetype(0) << quint32(0x12345678);
        QTest::newRow("five bytes from 1") << QByteArray("\x12\x34\x56\x78\x9a") << qsizetype(1) << quint32(0x3456789A);
        QTest::newRow("single byte") << QByteArray("\xab") << qsizetype(0) << quint32(0xAB000000);
        QTest::newRow("three bytes") << QByteArray("\x01\x02\x03") << qsizetype(0) << quint32(0x01020300);
        // Only the byte after the index exists; nothing past the end is read.
        QTest::newRow("last byte of five") << QByteArray("\x12\x34\x56\x78\x9a") << qsizetype(4) << quint32(0x9A000000);
        QTest::newRow("empty at 0") << QByteArray() << qsizetype(0) << quint32(0);
        QTest::newRow("empty at 5") << QByteArray() << qsizetype(5) << quint32(0);
        QTest::newRow("index past the end") << QByteArray("\x12\x34") << qsizetype(2) << quint32(0);
        QTest::newRow("negative index") << QByteArray("\x12\x34") << qsizetype(-1) << quint32(0);
    }
    void bigEndianWordReadsOnlyWhatIsLeft()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, index);
        QFETCH(quint32, expected);
        QCOMPARE(Bytes::bigEndianWord(bytes, index), expected);
    }

    void wordOfASliceEqualsWordOfTheWhole()
    {
        const QByteArray whole("\x01\x02\x03\x04\x05\x06\x07\x08");
        QCOMPARE(Bytes::bigEndianWord(QByteArrayView(whole).sliced(4, 4), 0), Bytes::bigEndianWord(whole, 4));
        QCOMPARE(Bytes::bigEndianWord(whole, 4), quint32(0x05060708));
    }

    void randomBytesAndNoncesHaveTheirCount()
    {
        QCOMPARE(SecureRandom::randomBytes(16).size(), 16);
        QCOMPARE(SecureRandom::randomBytes(0), QByteArray());
        QCOMPARE(makeNonce(16).rawValue().size(), 16);
        QVERIFY(makeNonce(0).rawValue().isEmpty());
        QVERIFY(makeNonce().rawValue() != makeNonce().rawValue());
    }

    void identifiersFromUuidText()
    {
        const QString lower = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const auto fromUpper = UserId::fromString(lower.toUpper());
        QVERIFY(fromUpper);
        QVERIFY(*fromUpper == *UserId::fromString(lower));
        QCOMPARE(fromUpper->uuid().uuidString(), lower);
        QVERIFY(!UserId::fromString(QStringLiteral("0f8fad5bd9cb469fa16570867728950e")));
        QVERIFY(!UserId::fromString(QString()));
        QVERIFY(UserId::fromString(lower)->uuid() == ItemId::fromString(lower)->uuid());
    }

    void rotationsAndReversal()
    {
        QCOMPARE(rotateLeft(quint16(0x8001), 1), quint16(0x0003));
        QCOMPARE(rotateLeft(quint16(0x8001), 16), quint16(0x8001));
        QCOMPARE(rotateLeft(quint8(0x81), 0), quint8(0x81));
        QCOMPARE(rotateRight(quint32(0x00000003), 1), quint32(0x80000001));
        QCOMPARE(rotateRight(quint64(1), 64), quint64(1));
        QCOMPARE(reversed(quint8(0x01)), quint8(0x80));
        QCOMPARE(reversed(quint32(1)), quint32(0x80000000));
        QCOMPARE(reversed(quint32(0x12345678)), quint32(0x1E6A2C48));
        QCOMPARE(inverted(Bit::Zero), Bit::One);
    }

    void xorIsAsLongAsTheShorter()
    {
        QCOMPARE(Bytes::xorBytes(QByteArray("\x01\x02\x03"), QByteArray("\xff\xff\xff\x04\x05")),
            QByteArray("\xfe\xfd\xfc"));
    }

    void bitPaddingFillsToTheLengthField_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("grownBy");
        QTest::newRow("empty") << 0 << 56;
        QTest::newRow("55 bytes: marker alone") << 55 << 1;
        QTest::newRow("56 bytes: a whole extra block") << 56 << 64;
        QTest::newRow("second block") << 70 << 50;
    }
    void bitPaddingFillsToTheLengthField()
    {
        QFETCH(int, initial);
        QFETCH(int, grownBy);
        QByteArray data(initial, 'x');
        Bytes::bitPadding(data, 64, 8);
        QCOMPARE(data.size(), initial + grownBy);
        QCOMPARE(data.at(initial), char(0x80));
        QCOMPARE(data.count('\0'), grownBy - 1);
        QCOMPARE(data.size() % 64, 56);
    }

    void wordsAreLittleEndian()
    {
        QCOMPARE(Bytes::toUInt32Array(QByteArray("\x01\x02\x03\x04")), QList<std::uint32_t>({ 0x04030201 }));
        QCOMPARE(Bytes::toUInt64Array(QByteArray("\x01\x00\x00\x00\x00\x00\x00\x80\x02", 9)),
            QList<std::uint64_t>({ 0x8000000000000001ULL, 0x02 }));
        QVERIFY(Bytes::toUInt32Array({}).isEmpty());
    }

    // A value is read from the first bytes only when they are all there.
    void plainValuesReadFromTheFirstBytes()
    {
        const QByteArray bytes = QByteArray::fromHex("0100000002");
        QCOMPARE(Bytes::read<quint32>(bytes), std::optional<quint32>(qFromLittleEndian<quint32>(bytes.constData())));
        QCOMPARE(Bytes::read<quint8>(bytes), std::optional<quint8>(1));
        QCOMPARE(Bytes::read<quint64>(bytes), std::nullopt);
        QCOMPARE(Bytes::read<quint8>(QByteArray()), std::nullopt);
    }

    void chunksAndBatches()
    {
        const QList<QByteArray> pieces = Bytes::chunks(QByteArray(10, 'x'), 4);
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(pieces[2].size(), 2);
        QVERIFY(Bytes::chunks({}, 4).isEmpty());

        const QByteArray base(130, 'y');
        const auto batches = batched(QByteArrayView(base), 64);
        QList<qsizetype> sizes;
        for (const QByteArrayView batch : batches) {
            sizes << batch.size();
        }
        QCOMPARE(sizes, QList<qsizetype>({ 64, 64, 2 }));
        QCOMPARE(batches.count(), 3);
        QCOMPARE(batches.indexAfter(batches.startIndex()).lowerBound, 64);
        QVERIFY(batches.startIndex() < batches.endIndex());
        QCOMPARE(batched(QByteArrayView(), 64).begin(), batched(QByteArrayView(), 64).end());
    }

    void safeSubscriptAndStrides()
    {
        const QList<int> values { 1, 2 };
        QCOMPARE(Bytes::safeAt(values, 1), std::optional<int>(2));
        QCOMPARE(Bytes::safeAt(values, 2), std::nullopt);
        QCOMPARE(Bytes::safeAt(values, -1), std::nullopt);
        QCOMPARE(strideCount(0, 130, 64), 3);
        QCOMPARE(strideCount(0, 128, 64), 2);
    }
};

QTEST_GUILESS_MAIN(TestBytes)
#include "TestBytes.moc"
