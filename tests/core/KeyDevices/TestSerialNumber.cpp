#include <QTest>

#include "core/Foundation/DecodingError.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/SerialNumber.h"

using namespace quillmar;

class TestSerialNumber : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validTextForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asString");
        QTest::addColumn<bool>("withoutColons");
        QTest::newRow("upper case") << "0A:1B:2C:3D:4E:5F" << true << true;
        QTest::newRow("lower case") << "0a:1b:2c:3d:4e:5f" << true << true;
        QTest::newRow("product prefix") << "QM:01:0A:1B:2C:3D:4E:5F" << true << true;
        QTest::newRow("prefix in lower case") << "qm:01:0A:1B:2C:3D:4E:5F" << false << false;
        QTest::newRow("seven components") << "QM:0A:1B:2C:3D:4E:5F" << false << false;
        QTest::newRow("one digit each") << "A:B:C:D:E:F" << false << false;
        QTest::newRow("no colons") << "0A1B2C3D4E5F" << false << true;
        QTest::newRow("prefix without colons") << "QM010A1B2C3D4E5F" << false << true;
        QTest::newRow("stray letter still six bytes") << "0A:1B:2C:3D:4E:5Fx" << true << false;
        QTest::newRow("five bytes") << "0A:1B:2C:3D:4E" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void validTextForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, asString);
        QFETCH(bool, withoutColons);
        QCOMPARE(SerialNumber::fromString(text).has_value(), asString);
        QCOMPARE(SerialNumber::fromNoncolonString(text).has_value(), withoutColons);
        if (asString) {
            QCOMPARE(SerialNumber::fromString(text)->text(), text);
        }
    }

    void caseDoesNotMatterButIsKept()
    {
        const SerialNumber upper = *SerialNumber::fromString("0A:1B:2C:3D:4E:5F");
        const SerialNumber lower = *SerialNumber::fromString("0a:1b:2c:3d:4e:5f");
        QCOMPARE(upper, lower);
        QVERIFY(lower == QStringLiteral("0A:1b:2C:3D:4E:5F"));
        QCOMPARE(qHash(upper), qHash(lower));
        QCOMPARE(upper.data(), QByteArray::fromHex("0a1b2c3d4e5f"));
        QCOMPARE(lower.uid().rawValue(), quint16(0x4E5F));
        QCOMPARE(lower.description(), QStringLiteral("0a:1b:2c:3d:4e:5f"));
        QCOMPARE(lower.last4DigitSerialNumber(), QStringLiteral("4e5f"));
        QVERIFY(!(upper == *SerialNumber::fromString("QM:01:0A:1B:2C:3D:4E:5F")));
    }

    void bytesAndRandomSerials()
    {
        QCOMPARE(
            SerialNumber::fromData(QByteArray::fromHex("0a1b2c3d4e5f"))->text(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
        QVERIFY(!SerialNumber::fromData(QByteArray(5, 'x')));
        QVERIFY(!SerialNumber::fromData(QByteArray(7, 'x')));
        const SerialNumber random = SerialNumber::random();
        QCOMPARE(random.data().size(), 6);
        QCOMPARE(SerialNumber::fromString("QM:01:0A:1B:2C:3D:4E:5F")->data(), QByteArray::fromHex("0a1b2c3d4e5f"));
        QCOMPARE(SerialNumber::fromString("0A:1B:2C:3D:4E:5Fx")->data(), QByteArray::fromHex("0a1b2c3d4e5f"));
        QVERIFY(!(random == SerialNumber::random()));
        QCOMPARE(SerialNumber::fromNoncolonString("0A:1B:2C:3D:4E:5F")->text(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    }

    void serialsDecodeOnlyInAValidForm()
    {
        QCOMPARE(SerialNumber::fromJsonValue(QStringLiteral("0a:1b:2c:3d:4e:5f")).text(),
            QStringLiteral("0a:1b:2c:3d:4e:5f"));
        try {
            SerialNumber::fromJsonValue(QStringLiteral("A:B:C:D:E:F"));
            QFAIL("expected a decoding error");
        } catch (const DecodingError& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains("Invalid Serial Number format: A:B:C:D:E:F"));
        }
    }

    void keyLockIds()
    {
        const KeyLockId fromBytes = *KeyLockId::fromData(QByteArray::fromHex("1a2b3c4d4e5f"));
        QCOMPARE(fromBytes.id(), QStringLiteral("1A2B3C4D:4E5F"));
        QVERIFY(!KeyLockId::fromData(QByteArray(5, 'x')));
        const KeyLockId built = KeyLockId::make(*LockId::fromString(u"1a2b3c4d-0000-4000-8000-000000000000"),
            *SerialNumber::fromString("0a:1b:2c:3d:4e:5f"));
        QCOMPARE(built.lockId, QStringLiteral("1a2b3c4d"));
        QCOMPARE(built, fromBytes);
        QCOMPARE(qHash(built), qHash(fromBytes));

        QCOMPARE(KeyLockId::fromJsonValue(QStringLiteral("1a2b3c4d::4e5f")), fromBytes);
        QCOMPARE(fromBytes.toJsonValue().toString(), QStringLiteral("1A2B3C4D:4E5F"));
        try {
            KeyLockId::fromJsonValue(QStringLiteral("1A2B3C4D:4E:5F"));
            QFAIL("expected a decoding error");
        } catch (const DecodingError& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains("Invalid ID"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSerialNumber)
#include "TestSerialNumber.moc"
