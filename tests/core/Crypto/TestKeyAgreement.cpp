#include <QTest>

#include "core/Crypto/CryptoError.h"
#include "core/Crypto/EcdhP256.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/EllipticCurve2.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/EncryptionKey2.h"
#include "core/Crypto/Pbkdf2.h"
#include "core/Foundation/DecodingError.h"

using namespace quillmar;

namespace {

// NIST CAVS ECC CDH primitive test vector, P-256, count 0.
const QByteArray peerX = QByteArray::fromHex("700c48f77f56584c5cc632ca65640db91b6bacce3a4df6b42ce7cc838833d287");
const QByteArray peerY = QByteArray::fromHex("db71e509e3fd9b060ddb20ba5c51dcc5948d46fbf640dfe0441782cab85fa4ac");
const QByteArray ownPrivate = QByteArray::fromHex("7d7dc5f71eb29ddaf80d6214632eeae03d9058af1fb6d22ed80badb62bc1a534");
const QByteArray ownPublic = QByteArray::fromHex("04ead218590119e8876b29146ff89ca61770c4edbbf97d38ce385ed281d8a6b230"
                                                 "28af61281fd35e2fa7002523acc85a429cb06ee6648325389f59edfce1405141");
const QByteArray sharedX = QByteArray::fromHex("46fc62106420ff012e54a434fbdd2d25ccc5852060561e68040dd7778997bd7b");
// PBKDF2-HMAC-MD5 of sharedX, salt 00..0f, 100 iterations, 16 bytes (computed independently).
const QByteArray derivedKey = QByteArray::fromHex("5f2605e4309afde4c95d4de8a3b5411f");
const Salt salt(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));

QByteArray compressed(const QByteArray& uncompressed)
{
    return char((uchar(uncompressed.back()) & 1) ? 0x03 : 0x02) + uncompressed.mid(1, 32);
}

} // namespace

class TestKeyAgreement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nistVectorInEveryEncoding()
    {
        const auto own = EcdhP256::fromPrivateKey(ownPrivate);
        QVERIFY(own);
        QCOMPARE(own->publicKey().toHex(), ownPublic.toHex());
        const QByteArray peer = char(0x04) + peerX + peerY;
        QCOMPARE(own->sharedSecret(peer).toHex(), sharedX.toHex());
        QCOMPARE(own->sharedSecret(peer.mid(1)), sharedX);
        QCOMPARE(own->sharedSecret(compressed(peer)), sharedX);

        const auto first = EllipticCurve::fromPrivateKeyData(ownPrivate);
        QVERIFY(first);
        const std::optional<EncryptionKey> key = first->deriveKey(peer, salt);
        QVERIFY(key);
        QCOMPARE(key->aesKey().rawValue().toHex(), derivedKey.toHex());
        QCOMPARE(key->salt(), std::optional<Salt>(salt));
        QCOMPARE(key->keyPair()->privateKey(), ownPrivate);

        const EllipticCurve2 second(ownPrivate);
        QCOMPARE(second.sharedSecret(peer.mid(1)), sharedX);
        QCOMPARE(second.deriveKey(peer.mid(1), salt).aesKey().rawValue(), derivedKey);
        QCOMPARE(second.publicKey(), ownPublic.mid(1));
    }

    // Each side derives the peer's key, whichever generation each uses.
    void bothSidesAndBothGenerationsAgree()
    {
        const auto a = EllipticCurve::generateKeyPair();
        const auto b = EllipticCurve::generateKeyPair();
        QVERIFY(a && b);
        QCOMPARE(a->publicKey().size(), 65);
        QCOMPARE(a->publicKey().front(), EllipticCurve::publicKeyHeader);
        QCOMPARE(EllipticCurve::publicKeyHeader + a->publicKey().mid(1), a->publicKey());

        const Salt fresh = makeSalt();
        const QByteArray ab = a->deriveKey(b->publicKey(), fresh)->rawValue();
        QCOMPARE(ab.size(), 16);
        QCOMPARE(b->deriveKey(a->publicKey(), fresh)->rawValue(), ab);

        const EllipticCurve2 a2(a->privateKey());
        const EllipticCurve2 b2(b->privateKey());
        QCOMPARE(a2.deriveKey(b2.publicKey(), fresh).aesKey().rawValue(), ab);
        QCOMPARE(b2.deriveKey(a->publicKey().mid(1), fresh).aesKey().rawValue(), ab);
        QCOMPARE(a2.sharedSecret(b2.publicKey()), b->crypto()->sharedSecret(a->publicKey()));
        QVERIFY(a->deriveKey(b->publicKey(), makeSalt())->rawValue() != ab);
    }

    void generatedSecondGenerationKeysAreCompact()
    {
        const QByteArray p = QByteArray::fromHex("ffffffff00000001000000000000000000000000ffffffffffffffffffffffff");
        for (int i = 0; i < 8; ++i) {
            const EllipticCurve2 key;
            // Y is at most (p - 1) / 2, that is Y <= p - Y.
            const QByteArray y = key.publicKey().mid(32);
            QByteArray halfP(32, '\0');
            unsigned carry = 0;
            for (int j = 0; j < 32; ++j) {
                const unsigned byte = uchar(p[j]) | (carry << 8);
                halfP[j] = char(byte >> 1);
                carry = byte & 1;
            }
            QVERIFY2(y <= halfP, y.toHex().constData());
        }
    }

    void firstGenerationRefusesBadPeerKeys_data()
    {
        QTest::addColumn<QByteArray>("remote");
        const QByteArray peer = char(0x04) + peerX + peerY;
        QByteArray offCurve = peer;
        offCurve[64] = char(offCurve[64] ^ 0x02); // same X and parity, Y no longer on the curve
        QTest::newRow("raw 64 bytes") << peer.mid(1);
        QTest::newRow("compressed 33 bytes") << compressed(peer);
        QTest::newRow("prefix 0x02") << char(0x02) + peer.mid(1);
        QTest::newRow("prefix 0x00") << char(0x00) + peer.mid(1);
        QTest::newRow("not on the curve") << offCurve;
        QTest::newRow("too short") << peer.left(32);
        QTest::newRow("random bytes") << char(0x04) + QByteArray(64, '\x5a');
        QTest::newRow("empty") << QByteArray();
    }

    void firstGenerationRefusesBadPeerKeys()
    {
        QFETCH(QByteArray, remote);
        const auto own = EllipticCurve::fromPrivateKeyData(ownPrivate);
        QVERIFY(!own->deriveKey(remote, salt).has_value());
    }

    void secondGenerationRefusesBadPeerKeys_data()
    {
        QTest::addColumn<QByteArray>("remote");
        QTest::addColumn<int>("code");
        QByteArray offCurve = peerX + peerY;
        offCurve[63] = char(offCurve[63] ^ 0x02);
        QTest::newRow("uncompressed 65 bytes")
            << char(0x04) + peerX + peerY << int(CryptoErrorCode::IncorrectParameterSize);
        QTest::newRow("compressed 33 bytes") << char(0x02) + peerX << int(CryptoErrorCode::IncorrectParameterSize);
        QTest::newRow("not on the curve") << offCurve << int(CryptoErrorCode::InvalidParameter);
        QTest::newRow("x beyond the field") << QByteArray(64, '\xff') << int(CryptoErrorCode::InvalidParameter);
    }

    void secondGenerationRefusesBadPeerKeys()
    {
        QFETCH(QByteArray, remote);
        QFETCH(int, code);
        const EllipticCurve2 own(ownPrivate);
        try {
            own.deriveKey(remote, salt);
            QFAIL("derived");
        } catch (const CryptoError& error) {
            QCOMPARE(int(error.code()), code);
        }
    }

    // The browser bridge's form: the whole uncompressed point, and nothing else.
    void secondGenerationSpeaksTheUncompressedPoint_data()
    {
        QTest::addColumn<QByteArray>("remote");
        QTest::addColumn<int>("code");
        const QByteArray peer = char(0x04) + peerX + peerY;
        QByteArray offCurve = peer;
        offCurve[64] = char(offCurve[64] ^ 0x02);
        QTest::newRow("uncompressed 65 bytes") << peer << -1;
        QTest::newRow("raw 64 bytes") << peer.mid(1) << int(CryptoErrorCode::IncorrectParameterSize);
        QTest::newRow("compressed 33 bytes") << compressed(peer) << int(CryptoErrorCode::IncorrectParameterSize);
        QTest::newRow("65 bytes, prefix 0x02") << char(0x02) + peer.mid(1) << int(CryptoErrorCode::InvalidParameter);
        QTest::newRow("not on the curve") << offCurve << int(CryptoErrorCode::InvalidParameter);
    }

    void secondGenerationSpeaksTheUncompressedPoint()
    {
        QFETCH(QByteArray, remote);
        QFETCH(int, code);
        const EllipticCurve2 own(ownPrivate);
        QCOMPARE(own.x963PublicKey().toHex(), ownPublic.toHex());
        try {
            QCOMPARE(own.sharedSecretWithX963(remote).toHex(), sharedX.toHex());
            QCOMPARE(code, -1);
        } catch (const CryptoError& error) {
            QCOMPARE(int(error.code()), code);
        }
    }

    void emptySalt()
    {
        const Salt empty { QByteArray() };
        const QByteArray peer = char(0x04) + peerX + peerY;
        QVERIFY(!EllipticCurve::fromPrivateKeyData(ownPrivate)->deriveKey(peer, empty).has_value());
        try {
            EllipticCurve2(ownPrivate).deriveKey(peer.mid(1), empty);
            QFAIL("derived");
        } catch (const PKCS5::PBKDF2Error& error) {
            QCOMPARE(error.code(), PKCS5::PBKDF2ErrorCode::invalidInput);
        }
    }

    void privateKeysFromBytesAndDer_data()
    {
        QTest::addColumn<QByteArray>("der");
        QTest::addColumn<bool>("accepted");
        const QByteArray sec1 = QByteArray::fromHex("30770201010420") + ownPrivate
            + QByteArray::fromHex("a00a06082a8648ce3d030107a144034200") + ownPublic;
        const QByteArray pkcs8 = QByteArray::fromHex("308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b"
                                                     "02010104")
            + char(0x20) + ownPrivate + QByteArray::fromHex("a144034200") + ownPublic;
        QTest::newRow("sec1") << sec1 << true;
        QTest::newRow("pkcs8") << pkcs8 << true;
        QTest::newRow("marker only") << QByteArray::fromHex("01010420") + ownPrivate << true;
        QTest::newRow("31 bytes after the marker") << QByteArray::fromHex("01010420") + ownPrivate.left(31) << false;
        QTest::newRow("no marker") << ownPrivate << false;
        QTest::newRow("zero scalar") << QByteArray::fromHex("01010420") + QByteArray(32, '\0') << false;
        QTest::newRow("scalar above the order") << QByteArray::fromHex("01010420") + QByteArray(32, '\xff') << false;
    }

    void privateKeysFromBytesAndDer()
    {
        QFETCH(QByteArray, der);
        QFETCH(bool, accepted);
        const std::optional<EllipticCurve> key = EllipticCurve::fromPrivateKey(der);
        QCOMPARE(key.has_value(), accepted);
        if (accepted) {
            QCOMPARE(key->privateKey(), ownPrivate);
            QCOMPARE(key->publicKey(), ownPublic);
        }
    }

    void jsonForms()
    {
        const auto key = EllipticCurve::fromPrivateKeyData(ownPrivate);
        const QJsonValue encoded = key->toJsonValue();
        QCOMPARE(encoded.toString(), QString::fromLatin1(ownPrivate.toBase64()));
        const EllipticCurve decoded = EllipticCurve::fromJsonValue(encoded);
        QCOMPARE(decoded.privateKey(), ownPrivate);
        QCOMPARE(decoded.publicKey(), ownPublic);

        try {
            EllipticCurve::fromJsonValue(QString::fromLatin1(QByteArray(32, '\0').toBase64()));
            QFAIL("decoded");
        } catch (const DecodingError& error) {
            QCOMPARE(error.code(), DecodingErrorCode::dataCorrupted);
            QCOMPARE(error.debugDescription(), QStringLiteral("Failed to decode private key"));
            QVERIFY(error.codingPath().isEmpty());
        }

        const EllipticCurve2 second = EllipticCurve2::fromJsonValue(encoded);
        QCOMPARE(second.toJsonValue(), encoded);
        QVERIFY_THROWS_EXCEPTION(CryptoError, EllipticCurve2::fromJsonValue(QStringLiteral("AAAA")));
    }
};

QTEST_GUILESS_MAIN(TestKeyAgreement)
#include "TestKeyAgreement.moc"
