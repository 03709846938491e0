#include <QTest>

#include "core/Account/VaultSessionCredential.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

using namespace quillmar;

namespace {

VaultSessionCredential credential(const char* serial, const char* keyHex, const char* name = "Key: Blue")
{
    return { QString::fromLatin1(name), *SerialNumber::fromString(QString::fromLatin1(serial)),
        EncryptionKey(AESKey(QByteArray::fromHex(keyHex))), false };
}

} // namespace

class TestVaultSessionCredential : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameSerialAndKeyIsTheSameCredential_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("keyHex");
        QTest::addColumn<bool>("equal");
        QTest::newRow("serial in other letter case")
            << QStringLiteral("a1:b2:c3:d4:e5:f6") << QByteArray("000102030405060708090a0b0c0d0e0f") << true;
        QTest::newRow("other serial") << QStringLiteral("A1:B2:C3:D4:E5:F7")
                                      << QByteArray("000102030405060708090a0b0c0d0e0f") << false;
        QTest::newRow("other key") << QStringLiteral("A1:B2:C3:D4:E5:F6")
                                   << QByteArray("ff0102030405060708090a0b0c0d0e0f") << false;
    }
    void sameSerialAndKeyIsTheSameCredential()
    {
        QFETCH(QString, serial);
        QFETCH(QByteArray, keyHex);
        QFETCH(bool, equal);
        const VaultSessionCredential stored = credential("A1:B2:C3:D4:E5:F6", "000102030405060708090a0b0c0d0e0f");
        VaultSessionCredential other
            = credential(serial.toLatin1().constData(), keyHex.constData(), "Local key and lock");
        other.localLockAndKey = true;
        QCOMPARE(stored == other, equal);
    }

    void storedFormRoundTrips()
    {
        const VaultSessionCredential written = credential("A1:B2:C3:D4:E5:F6", "000102030405060708090a0b0c0d0e0f");
        const QJsonObject stored = json::encode(written).toObject();
        QCOMPARE(stored.keys(), QStringList({ "encryptionKey", "localLockAndKey", "name", "serialNumber" }));
        const auto read = json::decode<VaultSessionCredential>(stored);
        QCOMPARE(read.name, written.name);
        QVERIFY(read == written);
        QCOMPARE(read.description(), QStringLiteral("\"Key: Blue: A1:B2:C3:D4:E5:F6\""));

        QJsonObject withoutFlag = stored;
        withoutFlag.remove(u"localLockAndKey");
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<VaultSessionCredential>(withoutFlag));
    }
};

QTEST_GUILESS_MAIN(TestVaultSessionCredential)
#include "TestVaultSessionCredential.moc"
