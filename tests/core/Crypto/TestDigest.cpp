#include <QTest>

#include "core/Crypto/Bytes.h"
#include "core/Crypto/Checksum.h"
#include "core/Crypto/Digest.h"
#include "core/Crypto/DigestKeccak.h"
#include "core/Crypto/MD5.h"
#include "core/Crypto/SHA1.h"

using namespace quillmar;

namespace {

std::unique_ptr<Updatable> makeDigest(const QString& name)
{
    static const QHash<QString, std::function<std::unique_ptr<Updatable>()>> factories {
        { QStringLiteral("md5"), [] { return std::make_unique<MD5>(); } },
        { QStringLiteral("sha1"), [] { return std::make_unique<SHA1>(); } },
        { QStringLiteral("sha224"), [] { return std::make_unique<SHA2>(SHA2::Variant::sha224); } },
        { QStringLiteral("sha256"), [] { return std::make_unique<SHA2>(SHA2::Variant::sha256); } },
        { QStringLiteral("sha384"), [] { return std::make_unique<SHA2>(SHA2::Variant::sha384); } },
        { QStringLiteral("sha512"), [] { return std::make_unique<SHA2>(SHA2::Variant::sha512); } },
        { QStringLiteral("sha3-224"), [] { return std::make_unique<SHA3>(SHA3::Variant::sha224); } },
        { QStringLiteral("sha3-256"), [] { return std::make_unique<SHA3>(SHA3::Variant::sha256); } },
        { QStringLiteral("sha3-384"), [] { return std::make_unique<SHA3>(SHA3::Variant::sha384); } },
        { QStringLiteral("sha3-512"), [] { return std::make_unique<SHA3>(SHA3::Variant::sha512); } },
        { QStringLiteral("keccak224"), [] { return std::make_unique<SHA3>(SHA3::Variant::keccak224); } },
        { QStringLiteral("keccak256"), [] { return std::make_unique<SHA3>(SHA3::Variant::keccak256); } },
        { QStringLiteral("keccak384"), [] { return std::make_unique<SHA3>(SHA3::Variant::keccak384); } },
        { QStringLiteral("keccak512"), [] { return std::make_unique<SHA3>(SHA3::Variant::keccak512); } },
    };
    return factories.value(name)();
}

} // namespace

class TestDigest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardVectors_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expectedHex");
        const QByteArray abc("abc");
        const QByteArray nist448("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
        const QByteArray nist896(
            "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
            "lmnopqrsmnopqrstnopqrstu");
        QTest::newRow("md5 empty") << "md5" << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
        QTest::newRow("md5 abc") << "md5" << abc << QByteArray("900150983cd24fb0d6963f7d28e17f72");
        QTest::newRow("sha1 abc") << "sha1" << abc << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
        QTest::newRow("sha1 448 bits") << "sha1" << nist448 << QByteArray("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
        QTest::newRow("sha224 abc") << "sha224" << abc
                                    << QByteArray("23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7");
        QTest::newRow("sha256 abc") << "sha256" << abc
                                    << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("sha256 448 bits") << "sha256" << nist448
                                         << QByteArray(
                                                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("sha384 abc") << "sha384" << abc
                                    << QByteArray("cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086"
                                                  "072ba1e7cc2358baeca134c825a7");
        QTest::newRow("sha384 896 bits") << "sha384" << nist896
                                         << QByteArray(
                                                "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712"
                                                "fcc7c71a557e2db966c3e9fa91746039");
        QTest::newRow("sha512 abc") << "sha512" << abc
                                    << QByteArray("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192"
                                                  "992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
        QTest::newRow("sha512 896 bits") << "sha512" << nist896
                                         << QByteArray(
                                                "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
                                                "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
        // Length fields that just fit, and ones that need a second block.
        QTest::newRow("md5 55 bytes") << "md5" << QByteArray(55, 'a') << QByteArray("ef1772b6dff9a122358552954ad0df65");
        QTest::newRow("md5 56 bytes") << "md5" << QByteArray(56, 'a') << QByteArray("3b0c8ac703f828b04c6c197006d17218");
        QTest::newRow("sha1 55 bytes") << "sha1" << QByteArray(55, 'a')
                                       << QByteArray("c1c8bbdc22796e28c0e15163d20899b65621d65a");
        QTest::newRow("sha1 56 bytes") << "sha1" << QByteArray(56, 'a')
                                       << QByteArray("c2db330f6083854c99d4b5bfb6e8f29f201be699");
        QTest::newRow("sha256 55 bytes") << "sha256" << QByteArray(55, 'a')
                                         << QByteArray(
                                                "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
        QTest::newRow("sha256 56 bytes") << "sha256" << QByteArray(56, 'a')
                                         << QByteArray(
                                                "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
        QTest::newRow("sha384 111 bytes")
            << "sha384" << QByteArray(111, 'a')
            << QByteArray("3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f"
                          "90dc23a8ffcdea0b8d8e58e8fdacc80a");
        QTest::newRow("sha384 112 bytes")
            << "sha384" << QByteArray(112, 'a')
            << QByteArray("187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236"
                          "d5ed565ee19119d8c31779a38f791fcd");
        QTest::newRow("sha512 111 bytes")
            << "sha512" << QByteArray(111, 'a')
            << QByteArray("fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef8681819692176"
                          "0b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2");
        QTest::newRow("sha512 112 bytes")
            << "sha512" << QByteArray(112, 'a')
            << QByteArray("c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32"
                          "bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca");
        QTest::newRow("sha3-224 empty") << "sha3-224" << QByteArray()
                                        << QByteArray("6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7");
        QTest::newRow("sha3-256 empty") << "sha3-256" << QByteArray()
                                        << QByteArray(
                                               "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a");
        QTest::newRow("sha3-384 empty") << "sha3-384" << QByteArray()
                                        << QByteArray("0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2a"
                                                      "c3713831264adb47fb6bd1e058d5f004");
        QTest::newRow("sha3-512 empty") << "sha3-512" << QByteArray()
                                        << QByteArray(
                                               "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
                                               "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26");
        QTest::newRow("keccak224 empty") << "keccak224" << QByteArray()
                                         << QByteArray("f71837502ba8e10837bdd8d365adb85591895602fc552b48b7390abd");
        QTest::newRow("keccak256 empty") << "keccak256" << QByteArray()
                                         << QByteArray(
                                                "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
        QTest::newRow("keccak256 abc") << "keccak256" << abc
                                       << QByteArray(
                                              "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
        QTest::newRow("keccak384 empty") << "keccak384" << QByteArray()
                                         << QByteArray(
                                                "2c23146a63a29acf99e73b88f8c24eaa7dc60aa771780ccc006afbfa8fe2479b"
                                                "2dd2b21362337441ac12b515911957ff");
        QTest::newRow("keccak512 empty") << "keccak512" << QByteArray()
                                         << QByteArray(
                                                "0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304"
                                                "c00fa9caf9d87976ba469bcbe06713b435f091ef2769fb160cdab33d3670680e");
        QTest::newRow("keccak512 abc") << "keccak512" << abc
                                       << QByteArray(
                                              "18587dc2ea106b9a1563e32b3312421ca164c7f1f07bc922a9c83d77cea3a1e5"
                                              "d0c69910739025372dc14ac9642629379540c17e2a65b19d77aa511a9d00bb96");
    }
    void standardVectors()
    {
        QFETCH(QString, digest);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, expectedHex);
        QCOMPARE(makeDigest(digest)->calculate(message).toHex(), expectedHex);

        // The same message fed in uneven pieces, the last one flagged, gives the same digest.
        const auto incremental = makeDigest(digest);
        QByteArray result;
        for (qsizetype start = 0; start < message.size(); start += 7) {
            result = incremental->update(
                QByteArrayView(message).sliced(start, std::min<qsizetype>(7, message.size() - start)));
        }
        QVERIFY(result.isEmpty());
        incremental->finish([&result](const QByteArray& digestBytes) { result = digestBytes; });
        QCOMPARE(result.toHex(), expectedHex);
    }

    void oneShotEntryPointsMatchTheirTypes()
    {
        const QByteArray message("The quick brown fox");
        QCOMPARE(Digest::md5(message), MD5().calculate(message));
        QCOMPARE(Digest::sha1(message), SHA1()(message));
        QCOMPARE(Digest::sha224(message).size(), 28);
        QCOMPARE(Digest::sha256(message), Digest::sha2(message, SHA2::Variant::sha256));
        QCOMPARE(Digest::sha384(message).size(), 48);
        QCOMPARE(Digest::sha512(message), Digest::sha2(message, SHA2::Variant::sha512));
        QCOMPARE(Digest::sha3(message, SHA3::Variant::keccak384).size(), 48);
        QCOMPARE(enumFromRawValue<SHA2::Variant>(384), std::optional(SHA2::Variant::sha384));
        QCOMPARE(enumFromRawValue<SHA2::Variant>(300), std::nullopt);
    }

    // The sponge behind Keccak, run with the SHA-3 domain byte, must agree with OpenSSL's SHA-3 at
    // every padding position: one byte of padding, a whole block of it, and several blocks.
    void keccakSpongeAgreesWithSha3()
    {
        const QList<SHA3::Variant> variants { SHA3::Variant::sha224, SHA3::Variant::sha256, SHA3::Variant::sha384,
            SHA3::Variant::sha512 };
        for (const SHA3::Variant variant : variants) {
            const int rate = SHA3::blockSize(variant);
            for (const int length : { 0, 1, rate - 1, rate, rate + 1, 2 * rate - 1, 3 * rate + 5 }) {
                const QByteArray message(length, char(0xA3));
                KeccakSponge sponge(rate, 0x06);
                QCOMPARE(sponge.calculate(message), Digest::sha3(message, variant));
            }
        }
    }

    void checksums_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("reflect");
        QTest::addColumn<quint32>("expected");
        const QByteArray digits("123456789");
        QTest::newRow("crc32 iso-hdlc") << "crc32" << digits << true << quint32(0xCBF43926);
        QTest::newRow("crc32c") << "crc32c" << digits << true << quint32(0xE3069283);
        QTest::newRow("crc32 unreflected") << "crc32" << digits << false << quint32(0xFC891918);
        QTest::newRow("crc16 arc") << "crc16" << digits << true << quint32(0xBB3D);
        QTest::newRow("crc32 empty") << "crc32" << QByteArray() << true << quint32(0);
        QTest::newRow("crc32 empty unreflected") << "crc32" << QByteArray() << false << quint32(0);
        QTest::newRow("crc32c empty unreflected") << "crc32c" << QByteArray() << false << quint32(0);
        QTest::newRow("crc16 empty") << "crc16" << QByteArray() << true << quint32(0);
        QTest::newRow("crc32 long message") << "crc32" << QByteArray(1000, 'a') << true << quint32(0x9A38DA03);
    }
    void checksums()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, message);
        QFETCH(bool, reflect);
        QFETCH(quint32, expected);
        quint32 actual = 0;
        if (kind == u"crc32") {
            actual = Checksum::crc32(message, std::nullopt, reflect);
        } else if (kind == u"crc32c") {
            actual = Checksum::crc32c(message, std::nullopt, reflect);
        } else {
            actual = Checksum::crc16(message);
        }
        QCOMPARE(actual, expected);
    }

    void seededChecksums()
    {
        QCOMPARE(Checksum::crc16({}, quint16(0x1234)), quint16(0x1234));
        // Seeding with the complement of a previous result continues that message.
        const quint32 first = Checksum::crc32("12345");
        QCOMPARE(Checksum::crc32("6789", ~first), quint32(0xCBF43926));
    }
};

QTEST_GUILESS_MAIN(TestDigest)
#include "TestDigest.moc"
