#include <QTest>

#include "core/Crypto/Digest.h"
#include "core/Crypto/HMAC.h"
#include "core/Crypto/Pbkdf2.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;

Q_DECLARE_METATYPE(quillmar::HMAC::Variant)

namespace {

const QByteArray rfc4231LongKey(131, char(0xaa));
const QByteArray rfc4231LongData(
    "This is a test using a larger than block-size key and a larger than block-size data. The "
    "key needs to be hashed before being used by the HMAC algorithm.");

} // namespace

class TestHmac : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardVectors_data()
    {
        QTest::addColumn<HMAC::Variant>("variant");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expectedHex");
        const QByteArray jefe("Jefe");
        const QByteArray question("what do ya want for nothing?");
        const QByteArray longKeyFirst("Test Using Larger Than Block-Size Key - Hash Key First");
        const auto sha224 = HMAC::Variant::sha2(SHA2::Variant::sha224);

        QTest::newRow("rfc2202 md5 1") << HMAC::Variant::md5() << QByteArray(16, 0x0b) << QByteArray("Hi There")
                                       << QByteArray("9294727a3638bb1c13f48ef8158bfc9d");
        QTest::newRow("rfc2202 md5 2") << HMAC::Variant::md5() << jefe << question
                                       << QByteArray("750c783e6ab0b503eaa86e310a5db738");
        QTest::newRow("rfc2202 md5 6 long key") << HMAC::Variant::md5() << QByteArray(80, char(0xaa)) << longKeyFirst
                                                << QByteArray("6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
        QTest::newRow("rfc2202 sha1 1") << HMAC::Variant::sha1() << QByteArray(20, 0x0b) << QByteArray("Hi There")
                                        << QByteArray("b617318655057264e28bc0b6fb378c8ef146be00");
        QTest::newRow("rfc2202 sha1 2") << HMAC::Variant::sha1() << jefe << question
                                        << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
        QTest::newRow("rfc2202 sha1 6 long key") << HMAC::Variant::sha1() << QByteArray(80, char(0xaa)) << longKeyFirst
                                                 << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112");

        QTest::newRow("rfc4231 1 sha224") << sha224 << QByteArray(20, 0x0b) << QByteArray("Hi There")
                                          << QByteArray("896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22");
        QTest::newRow("rfc4231 1 sha256")
            << HMAC::Variant::sha256() << QByteArray(20, 0x0b) << QByteArray("Hi There")
            << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("rfc4231 1 sha384")
            << HMAC::Variant::sha384() << QByteArray(20, 0x0b) << QByteArray("Hi There")
            << QByteArray("afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59c"
                          "faea9ea9076ede7f4af152e8b2fa9cb6");
        QTest::newRow("rfc4231 1 sha512")
            << HMAC::Variant::sha512() << QByteArray(20, 0x0b) << QByteArray("Hi There")
            << QByteArray("87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
                          "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854");
        QTest::newRow("rfc4231 2 sha224")
            << sha224 << jefe << question << QByteArray("a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44");
        QTest::newRow("rfc4231 2 sha256")
            << HMAC::Variant::sha256() << jefe << question
            << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("rfc4231 2 sha384")
            << HMAC::Variant::sha384() << jefe << question
            << QByteArray("af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e"
                          "8e2240ca5e69e2c78b3239ecfab21649");
        QTest::newRow("rfc4231 2 sha512")
            << HMAC::Variant::sha2(SHA2::Variant::sha512) << jefe << question
            << QByteArray("164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
                          "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
        QTest::newRow("rfc4231 3 sha256")
            << HMAC::Variant::sha256() << QByteArray(20, char(0xaa)) << QByteArray(50, char(0xdd))
            << QByteArray("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
        QByteArray counting;
        for (char i = 1; i <= 25; ++i) {
            counting.append(i);
        }
        QTest::newRow("rfc4231 4 sha512")
            << HMAC::Variant::sha512() << counting << QByteArray(50, char(0xcd))
            << QByteArray("b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3db"
                          "a91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2de2adebeb10a298dd");
        QTest::newRow("rfc4231 6 sha224") << sha224 << rfc4231LongKey << longKeyFirst
                                          << QByteArray("95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e");
        QTest::newRow("rfc4231 6 sha256")
            << HMAC::Variant::sha256() << rfc4231LongKey << longKeyFirst
            << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
        QTest::newRow("rfc4231 6 sha384")
            << HMAC::Variant::sha384() << rfc4231LongKey << longKeyFirst
            << QByteArray("4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c6"
                          "0c2ef6ab4030fe8296248df163f44952");
        QTest::newRow("rfc4231 7 sha256")
            << HMAC::Variant::sha256() << rfc4231LongKey << rfc4231LongData
            << QByteArray("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
        QTest::newRow("rfc4231 7 sha512")
            << HMAC::Variant::sha512() << rfc4231LongKey << rfc4231LongData
            << QByteArray("e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944"
                          "b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446065c97440fa8c6a58");
        QTest::newRow("sha3-256") << HMAC::Variant::sha3(SHA3::Variant::sha256) << jefe << question
                                  << QByteArray("c7d4072e788877ae3596bbb0da73b887c9171f93095b294ae857fbe2645e1ba5");
        // Keccak goes through our own RFC 2104 construction; the values come from an independent
        // reference implementation of the sponge.
        QTest::newRow("keccak256") << HMAC::Variant::sha3(SHA3::Variant::keccak256) << jefe << question
                                   << QByteArray("aa9aed448c7abc8b5e326ffa6a01cdedf7b4b831881468c044ba8dd4566369a1");
        QTest::newRow("keccak256 long key")
            << HMAC::Variant::sha3(SHA3::Variant::keccak256) << QByteArray(200, char(0xaa)) << longKeyFirst
            << QByteArray("d05663862adc5817c97516e95dfe6e204195a7fb44857e2b66ce23d8175c65c7");
    }
    void standardVectors()
    {
        QFETCH(HMAC::Variant, variant);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, expectedHex);
        HMAC hmac(key, variant);
        QCOMPARE(Bytes::authenticate(message, hmac).toHex(), expectedHex);
        QCOMPARE(hmac.key().size(), variant.blockSize());
    }

    void keyIsNormalisedToOneBlock()
    {
        const QByteArray oneBlock(64, 'k');
        QCOMPARE(HMAC(oneBlock, HMAC::Variant::md5()).key(), oneBlock);

        const QByteArray longer(65, 'k');
        const QByteArray expected = Digest::md5(longer) + QByteArray(48, '\0');
        QCOMPARE(HMAC(longer, HMAC::Variant::md5()).key(), expected);

        QCOMPARE(HMAC({}, HMAC::Variant::sha512()).key(), QByteArray(128, '\0'));
        QCOMPARE(HMAC::Variant::sha3(SHA3::Variant::keccak512).blockSize(), 72);
        QVERIFY(HMAC::Variant::sha256() == HMAC::Variant::sha2(SHA2::Variant::sha256));
    }

    void pbkdf2Vectors_data()
    {
        QTest::addColumn<HMAC::Variant>("variant");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<QByteArray>("expectedHex");
        const auto sha1 = HMAC::Variant::sha1();
        QTest::newRow("rfc6070 1") << sha1 << QByteArray("password") << QByteArray("salt") << 1 << 20
                                   << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
        QTest::newRow("rfc6070 2") << sha1 << QByteArray("password") << QByteArray("salt") << 2 << 20
                                   << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
        QTest::newRow("rfc6070 4096") << sha1 << QByteArray("password") << QByteArray("salt") << 4096 << 20
                                      << QByteArray("4b007901b765489abead49d926f721d065a429c1");
        QTest::newRow("rfc6070 two blocks")
            << sha1 << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
            << 4096 << 25 << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
        QTest::newRow("rfc6070 embedded zeros") << sha1 << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5)
                                                << 4096 << 16 << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
        QTest::newRow("md5 17 bytes takes two blocks") << HMAC::Variant::md5() << QByteArray("pw") << QByteArray("salt")
                                                       << 1 << 17 << QByteArray("9887054ca80d1507d8b6e84a29476d040f");
        QTest::newRow("md5 empty password") << HMAC::Variant::md5() << QByteArray() << QByteArray("salt") << 100 << 16
                                            << QByteArray("896833a6926018af7fdbb6f468f3e318");
        QTest::newRow("keccak256 own loop")
            << HMAC::Variant::sha3(SHA3::Variant::keccak256) << QByteArray("password") << QByteArray("salt") << 2 << 40
            << QByteArray("c2440e65e22a991bae2693e85eb877289f317a6421f80f29e6eeda71a6bc3abee3179cc11fba7331");
    }
    void pbkdf2Vectors()
    {
        QFETCH(HMAC::Variant, variant);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(int, keyLength);
        QFETCH(QByteArray, expectedHex);
        const PKCS5::PBKDF2 pbkdf2(password, salt, iterations, keyLength, variant);
        QCOMPARE(pbkdf2().toHex(), expectedHex);
    }

    void pbkdf2ShapesAndErrors()
    {
        const PKCS5::PBKDF2 md5Block(QByteArray("pw"), QByteArray("salt"), 1, 16, HMAC::Variant::md5());
        QCOMPARE(md5Block.numBlocks(), 1);
        const PKCS5::PBKDF2 md5Blocks(QByteArray("pw"), QByteArray("salt"), 1, 17, HMAC::Variant::md5());
        QCOMPARE(md5Blocks.numBlocks(), 2);
        // One iteration is U1 alone: the tag of the salt and the block number.
        QCOMPARE(md5Block.calculate(),
            HMAC(QByteArray("pw"), HMAC::Variant::md5()).authenticate(QByteArray("salt\0\0\0\x01", 8)));

        const PKCS5::PBKDF2 defaultLength(
            QByteArray("pw"), QByteArray("salt"), 2, std::nullopt, HMAC::Variant::sha512());
        QCOMPARE(defaultLength.calculate().size(), 64);

        const auto failsWith = [](PKCS5::PBKDF2ErrorCode code, auto&& construct) {
            return test::thrownCode<PKCS5::PBKDF2Error>(construct) == code;
        };
        using Code = PKCS5::PBKDF2ErrorCode;
        QVERIFY(failsWith(Code::invalidInput, [] { PKCS5::PBKDF2("pw", {}, 100, 16, HMAC::Variant::md5()); }));
        QVERIFY(failsWith(Code::invalidInput, [] { PKCS5::PBKDF2({}, {}, 1, std::nullopt, HMAC::Variant::sha1()); }));
        QVERIFY(failsWith(Code::invalidInput, [] { PKCS5::PBKDF2("pw", "salt", 0, 16, HMAC::Variant::md5()); }));
        QVERIFY(failsWith(Code::derivedKeyTooLong,
            [] { PKCS5::PBKDF2("pw", "salt", 1, qint64(0xFFFFFFFF) * 16 + 1, HMAC::Variant::md5()); }));
    }

    void keyAgreementStretchIsPbkdf2Md5()
    {
        const QByteArray secret(32, char(0x42));
        const QByteArray salt("0123456789abcdef");
        QCOMPARE(PKCS5::keyAgreementProtocolOnlyPbkdf2Md5(secret, salt),
            PKCS5::PBKDF2(secret, salt, 100, 16, HMAC::Variant::md5()).calculate());
        QCOMPARE(PKCS5::keyAgreementProtocolOnlyPbkdf2Md5(secret, salt).size(), 16);
    }
};

QTEST_GUILESS_MAIN(TestHmac)
#include "TestHmac.moc"
