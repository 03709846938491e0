#include <QTest>

#include "core/Crypto/Cipher.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::thrownCode;

namespace {

// Adds one to every byte; refuses to decrypt anything holding a zero byte.
class ShiftCipher : public Cipher {
public:
    qsizetype keySize() const override { return 0; }
    QByteArray encrypt(QByteArrayView bytes) override
    {
        QByteArray out = bytes.toByteArray();
        for (char& byte : out) {
            ++byte;
        }
        return out;
    }
    QByteArray decrypt(QByteArrayView bytes) override
    {
        if (bytes.contains('\0')) {
            throw CipherError(CipherErrorCode::decrypt);
        }
        QByteArray out = bytes.toByteArray();
        for (char& byte : out) {
            --byte;
        }
        return out;
    }
};

} // namespace

class TestCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conveniencesTakeSlicesAndPassFailuresThrough()
    {
        ShiftCipher cipher;
        const QByteArray text("xabcx");
        QCOMPARE(Bytes::encrypt(QByteArrayView(text).sliced(1, 3), cipher), QByteArray("bcd"));
        QCOMPARE(Bytes::decrypt(Bytes::encrypt(text, cipher), cipher), text);
        QCOMPARE(
            thrownCode<CipherError>([&] { Bytes::decrypt(QByteArray("a\0b", 3), cipher); }), CipherErrorCode::decrypt);
        QCOMPARE(
            CipherError(CipherErrorCode::encrypt).userMessage(), QStringLiteral("The data could not be encrypted."));
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "TestCipher.moc"
