#include <QTest>

#include "core/Crypto/AesCipher.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/AesEcbKeyProtocol.h"
#include "core/Crypto/AesGcmOpener.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestAesCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The published GCM test cases, including the non-96-bit IVs that take the general IV derivation
    // every 16-byte nonce of the product takes.
    void gcmVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<QByteArray>("aad");
        QTest::addColumn<QByteArray>("sealed");

        const QByteArray key3 = hex("feffe9928665731c6d6a8f9467308308");
        const QByteArray plain64 = hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                                       "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255");
        const QByteArray plain60 = plain64.left(60);
        const QByteArray aad = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");

        QTest::newRow("case 1: aes-128, empty") << QByteArray(16, 0) << QByteArray(12, 0) << QByteArray()
                                                << QByteArray() << hex("58e2fccefa7e3061367f1d57a4e7455a");
        QTest::newRow("case 2: aes-128, one zero block")
            << QByteArray(16, 0) << QByteArray(12, 0) << QByteArray(16, 0) << QByteArray()
            << hex("0388dace60b6a392f328c2b971b2fe78ab6e47d42cec13bdf53a67b21257bddf");
        QTest::newRow("case 3: aes-128, four blocks")
            << key3 << hex("cafebabefacedbaddecaf888") << plain64 << QByteArray()
            << hex("42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
                   "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985"
                   "4d5c2af327cd64a62cf35abd2ba6fab4");
        QTest::newRow("case 4: aes-128, aad, partial block")
            << key3 << hex("cafebabefacedbaddecaf888") << plain60 << aad
            << hex("42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
                   "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091"
                   "5bc94fbc3221a5db94fae95ae7121a47");
        QTest::newRow("case 5: aes-128, 8-byte iv")
            << key3 << hex("cafebabefacedbad") << plain60 << aad
            << hex("61353b4c2806934a777ff51fa22a4755699b2a714fcdc6f83766e5f97b6c7423"
                   "73806900e49f24b22b097544d4896b424989b5e1ebac0f07c23f4598"
                   "3612d2e79e3b0785561be14aaca2fccb");
        QTest::newRow("case 6: aes-128, 60-byte iv")
            << key3
            << hex("9313225df88406e555909c5aff5269aa6a7a9538534f7da1e4c303d2a318a728"
                   "c3c0c95156809539fcf0e2429a6b525416aedbf5a0de6a57a637b39b")
            << plain60 << aad
            << hex("8ce24998625615b603a033aca13fb894be9112a5c3a211a8ba262a3cca7e2ca7"
                   "01e4a9a4fba43c90ccdcb281d48c7c6fd62875d2aca417034c34aee5"
                   "619cc5aefffe0bfa462af43c1699d050");
        QTest::newRow("case 13: aes-256, empty") << QByteArray(32, 0) << QByteArray(12, 0) << QByteArray()
                                                 << QByteArray() << hex("530f8afbc74536b9a963b4f1c4cb738b");
        QTest::newRow("case 14: aes-256, one zero block")
            << QByteArray(32, 0) << QByteArray(12, 0) << QByteArray(16, 0) << QByteArray()
            << hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
        QTest::newRow("case 15: aes-256, four blocks")
            << key3 + key3 << hex("cafebabefacedbaddecaf888") << plain64 << QByteArray()
            << hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                   "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
                   "b094dac5d93471bdec1a502270e3cc6c");
    }

    void gcmVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, plaintext);
        QFETCH(QByteArray, aad);
        QFETCH(QByteArray, sealed);

        QCOMPARE(AesCipher::sealGcm(key, iv, plaintext, aad).toHex(), sealed.toHex());
        QCOMPARE(AesCipher::openGcm(key, iv, sealed, aad), plaintext);
    }

    void gcmRefusals_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QByteArray>("sealed");
        QTest::addColumn<QByteArray>("aad");
        QTest::addColumn<int>("code");

        const QByteArray key(32, 7);
        const QByteArray nonce(16, 1);
        const QByteArray sealed = AesCipher::sealGcm(key, nonce, "payload", "aad");
        QByteArray flippedTag = sealed;
        flippedTag[flippedTag.size() - 1] = char(flippedTag.back() ^ 1);
        QByteArray flippedBody = sealed;
        flippedBody[0] = char(flippedBody[0] ^ 0x80);

        const int failed = int(AesCipherErrorCode::DecryptionFailed);
        QTest::newRow("changed tag") << key << nonce << flippedTag << QByteArray("aad") << failed;
        QTest::newRow("changed ciphertext") << key << nonce << flippedBody << QByteArray("aad") << failed;
        QTest::newRow("changed aad") << key << nonce << sealed << QByteArray("aae") << failed;
        QTest::newRow("missing aad") << key << nonce << sealed << QByteArray() << failed;
        QTest::newRow("other nonce") << key << QByteArray(16, 2) << sealed << QByteArray("aad") << failed;
        QTest::newRow("other key") << QByteArray(32, 8) << nonce << sealed << QByteArray("aad") << failed;
        QTest::newRow("shorter than the tag")
            << key << nonce << sealed.left(15) << QByteArray("aad") << int(AesCipherErrorCode::InvalidInput);
        QTest::newRow("empty nonce") << key << QByteArray() << sealed << QByteArray("aad")
                                     << int(AesCipherErrorCode::InvalidInput);
        QTest::newRow("17-byte key") << QByteArray(17, 7) << nonce << sealed << QByteArray("aad")
                                     << int(AesCipherErrorCode::InvalidKeySize);
    }

    void gcmRefusals()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, nonce);
        QFETCH(QByteArray, sealed);
        QFETCH(QByteArray, aad);
        QFETCH(int, code);

        QCOMPARE(test::thrownCode<AesCipherError>([&] { AesCipher::openGcm(key, nonce, sealed, aad); }),
            std::optional(AesCipherErrorCode(code)));
    }

    // One opener used for seal after seal must give what a fresh context gives, whichever key, key
    // length, nonce length or refusal came before: its context keeps its set-up from one open to the
    // next, and the key's schedule while the key stays the same.
    void openerReusedAcrossKeysNoncesAndRefusals()
    {
        struct Case {
            QByteArray key;
            QByteArray nonce;
            QByteArray plaintext;
            QByteArray aad;
        };
        const QList<Case> cases {
            { QByteArray(32, 1), QByteArray(16, 2), QByteArray(1000, 'a'), QByteArray() },
            { QByteArray(32, 3), QByteArray(16, 4), QByteArray(32, 'b'), QByteArray() },
            { QByteArray(16, 5), QByteArray(12, 6), QByteArray(60, 'c'), QByteArray("aad") },
            { QByteArray(24, 7), QByteArray(60, 8), QByteArray(), QByteArray() },
            { QByteArray(32, 9), QByteArray(8, 10), QByteArray(2000, 'd'), QByteArray("more aad") },
            { QByteArray(32, 1), QByteArray(16, 2), QByteArray(17, 'e'), QByteArray() },
            // The same key again, as every item key under one CEK, with another nonce and then another key
            // that differs in its last byte only.
            { QByteArray(32, 1), QByteArray(16, 3), QByteArray(40, 'f'), QByteArray() },
            { QByteArray(31, 1) + '\x02', QByteArray(16, 3), QByteArray(40, 'g'), QByteArray() },
        };
        AesGcmOpener opener;
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                const QByteArray sealed = AesCipher::sealGcm(c.key, c.nonce, c.plaintext, c.aad);
                QByteArray flipped = sealed;
                flipped[0] = char(flipped[0] ^ 1);
                QCOMPARE(test::thrownCode<AesCipherError>([&] { opener.open(c.key, c.nonce, flipped, c.aad); }),
                    std::optional(AesCipherErrorCode::DecryptionFailed));
                QCOMPARE(opener.open(c.key, c.nonce, sealed, c.aad).toByteArray(), c.plaintext);
                QCOMPARE(
                    test::thrownCode<AesCipherError>([&] { opener.open(QByteArray(17, 1), c.nonce, sealed, c.aad); }),
                    std::optional(AesCipherErrorCode::InvalidKeySize));
            }
        }
        QCOMPARE(test::thrownCode<AesCipherError>(
                     [&] { opener.open(QByteArray(32, 1), QByteArray(16, 2), QByteArray(15, 0), {}); }),
            std::optional(AesCipherErrorCode::InvalidInput));
        QCOMPARE(test::thrownCode<AesCipherError>(
                     [&] { opener.open(QByteArray(32, 1), QByteArray(), QByteArray(16, 0), {}); }),
            std::optional(AesCipherErrorCode::InvalidInput));
    }

    // FIPS-197 appendix C: one block under each key length is plain AES.
    void fips197Blocks_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("aes-128") << hex("000102030405060708090a0b0c0d0e0f") << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("aes-192") << hex("000102030405060708090a0b0c0d0e0f1011121314151617")
                                 << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
        QTest::newRow("aes-256") << hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                                 << hex("8ea2b7ca516745bfeafc49904b496089");
    }

    void fips197Blocks()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, cipher);
        const QByteArray plain = hex("00112233445566778899aabbccddeeff");
        using P = AesEcbKeyProtocol::Padding;

        QCOMPARE(AesEcbKeyProtocol::encrypt(key, plain, P::None).toHex(), cipher.toHex());
        QCOMPARE(AesEcbKeyProtocol::decrypt(key, cipher, P::None), plain);
        // Two equal blocks give two equal ciphertext blocks: ECB has no chaining.
        QCOMPARE(AesEcbKeyProtocol::encrypt(key, plain + plain, P::None), cipher + cipher);
    }

    void ecbPadding()
    {
        using P = AesEcbKeyProtocol::Padding;
        const QByteArray key(16, 3);
        const QByteArray block(16, 'b');

        const QByteArray padded = AesEcbKeyProtocol::encrypt(key, block, P::PKCS7);
        QCOMPARE(padded.size(), 32);
        QCOMPARE(AesEcbKeyProtocol::decrypt(key, padded, P::PKCS7), block);
        // The added block is a whole block of padding bytes 0x10.
        QCOMPARE(AesEcbKeyProtocol::decrypt(key, padded, P::None), block + QByteArray(16, 0x10));
        QCOMPARE(AesEcbKeyProtocol::encrypt(key, "abc", P::PKCS7).size(), 16);
        QCOMPARE(AesEcbKeyProtocol::decrypt(key, AesEcbKeyProtocol::encrypt(key, "abc", P::PKCS7), P::PKCS7),
            QByteArray("abc"));

        QCOMPARE(
            test::thrownCode<AesCipherError>([&] { AesEcbKeyProtocol::encrypt(key, QByteArray(15, 'x'), P::None); }),
            std::optional(AesCipherErrorCode::InvalidInput));
        QCOMPARE(
            test::thrownCode<AesCipherError>([&] { AesEcbKeyProtocol::decrypt(key, QByteArray(17, 'x'), P::PKCS7); }),
            std::optional(AesCipherErrorCode::InvalidInput));
        // A last block whose padding is not PKCS #7 (a block of zero bytes decrypted as such).
        const QByteArray unpadded = AesEcbKeyProtocol::encrypt(key, QByteArray(16, 0), P::None);
        QCOMPARE(test::thrownCode<AesCipherError>([&] { AesEcbKeyProtocol::decrypt(key, unpadded, P::PKCS7); }),
            std::optional(AesCipherErrorCode::DecryptionFailed));
        QCOMPARE(
            test::thrownCode<AesCipherError>([&] { AesEcbKeyProtocol::encrypt(QByteArray(15, 1), block, P::None); }),
            std::optional(AesCipherErrorCode::InvalidKeySize));
    }
};

QTEST_GUILESS_MAIN(TestAesCipher)
#include "TestAesCipher.moc"
