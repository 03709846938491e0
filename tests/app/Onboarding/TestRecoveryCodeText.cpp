#include <QTest>

#include "core/Account/RecoveryKeyText.h"

using namespace quillmar;

// The code entry reads what users type by the framework's rules; these are the lengths at the edge
// of a 16-byte key, which decide whether the entry's "Confirm" is offered at all.
class TestRecoveryCodeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void digitCountsAtTheEdge_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("key");
        // The odd last digit is a byte of its own: a mistyped code only fails to open later.
        QTest::newRow("31 digits") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E8")
                                   << QByteArray::fromHex("00a1b2c3d4e5f60718293a4b5c6d7e08");
        QTest::newRow("32 digits") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E8F")
                                   << QByteArray::fromHex("00a1b2c3d4e5f60718293a4b5c6d7e8f");
        QTest::newRow("33 digits") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E8F0") << QByteArray();
        QTest::newRow("30 digits") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E") << QByteArray();
    }
    void digitCountsAtTheEdge()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, key);
        const std::optional<RecoveryKey> read = recoveryKeyFromCode(code);
        QCOMPARE(read.has_value(), !key.isEmpty());
        if (read) {
            QCOMPARE(read->rawValue(), key);
        }
    }

    void everyKeyDisplaysAsTwoLinesOfNineteen()
    {
        for (int i = 0; i < 32; ++i) {
            const RecoveryKey key(SecureRandom::randomBytes(16));
            const QStringList lines = displayString(key).split(u'\n');
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0].size(), 19);
            QCOMPARE(lines[1].size(), 19);
            QCOMPARE(recoveryKeyFromCode(displayString(key)), key);
        }
    }
};

QTEST_GUILESS_MAIN(TestRecoveryCodeText)
#include "TestRecoveryCodeText.moc"
