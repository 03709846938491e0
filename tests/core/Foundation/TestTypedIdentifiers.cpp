#include <algorithm>
#include <utility>

#include <QJsonArray>
#include <QTest>

#include "base/LogStore.h"
#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/TypesafeWrapper.h"
#include "tests/support/SeededRandom.h"

using namespace quillmar;

namespace {
struct UserTag;
struct LockTag;
using SampleUserId = TypesafeWrapper<LowercaseUUID, UserTag>;
using SampleLockId = TypesafeWrapper<LowercaseUUID, LockTag>;

// Tags never mix: neither direction converts or constructs.
static_assert(!std::is_convertible_v<SampleUserId, SampleLockId>);
static_assert(!std::is_constructible_v<SampleLockId, SampleUserId>);
static_assert(!std::is_assignable_v<SampleUserId&, SampleLockId>);
static_assert(
    !std::is_convertible_v<TypesafeWrapper<QByteArray, KEKWrapper>, TypesafeWrapper<QByteArray, NonceWrapper>>);

struct Sample {
    SampleUserId owner;
    QDateTime created;
    QByteArray blob;
    QMap<SampleUserId, QString> names;

    static Sample fromJson(const QJsonObject& o)
    {
        return { json::field<SampleUserId>(o, QStringLiteral("owner")),
            json::field<QDateTime>(o, QStringLiteral("created")), json::field<QByteArray>(o, QStringLiteral("blob")),
            json::field<QMap<SampleUserId, QString>>(o, QStringLiteral("names")) };
    }
    QJsonObject toJson() const
    {
        QJsonObject o;
        json::put(o, QStringLiteral("owner"), owner);
        json::put(o, QStringLiteral("created"), created);
        json::put(o, QStringLiteral("blob"), blob);
        json::put(o, QStringLiteral("names"), names);
        return o;
    }
};
} // namespace

class TestTypedIdentifiers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesEitherCaseAndWritesLowerCase()
    {
        const auto upper = LowercaseUUID::fromString(u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
        const auto lower = LowercaseUUID::fromString(u"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
        QVERIFY(upper && lower);
        QCOMPARE(*upper, *lower);
        QCOMPARE(qHash(*upper), qHash(*lower));
        QCOMPARE(upper->uuidString(), QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
        QCOMPARE(upper->description(), QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
        QCOMPARE(upper->shortId(), QStringLiteral("0A1B2C3D"));
        QCOMPARE(json::encode(*upper), QJsonValue(QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9")));
        QCOMPARE(LowercaseUUID::fromString(upper->uuidString()), upper);
        QCOMPARE(LowercaseUUID(QUuid::fromRfc4122(upper->toBytes())), *upper);
    }

    void rejectsOtherForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no hyphens") << QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
        QTest::newRow("braces") << QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
        QTest::newRow("short") << QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f");
        QTest::newRow("not hex") << QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8fg");
        QTest::newRow("empty") << QString();
    }
    void rejectsOtherForms()
    {
        QFETCH(QString, text);
        QVERIFY(!LowercaseUUID::fromString(text));
        QVERIFY(!SampleUserId::fromString(text));
        try {
            json::decode<SampleUserId>(text);
            QFAIL("decoding should fail");
        } catch (const DecodingError& error) {
            QCOMPARE(error.code(), DecodingErrorCode::dataCorrupted);
            QVERIFY(error.debugDescription().startsWith(QStringLiteral("Can't convert string to UUID: ")));
        }
    }

    void wrappersEncodeAsTheirBareValue()
    {
        const SampleUserId id;
        const QJsonObject object { { QStringLiteral("id"), json::encode(id) } };
        QVERIFY(object.value(QStringLiteral("id")).isString());
        QCOMPARE(json::encode(TypesafeWrapper<QByteArray, KEKWrapper>(QByteArray("key"))),
            QJsonValue(QStringLiteral("a2V5")));
        QVERIFY(id.debugDescription().startsWith(QStringLiteral("TypesafeWrapper<LowercaseUUID, UserTag>: ")));
        QVERIFY(id.debugDescription().endsWith(id.description()));
    }

    // Every wrapper renders as its value does: an identifier in upper case, a number in decimal, a
    // byte string by its size (never its bytes), text as itself, a wrapped wrapper as the inner one.
    void wrappersDescribeTheirValue()
    {
        struct FobTag;
        struct ServiceTag;
        struct PublicKeyTag;
        using Sealed = TypesafeWrapper<QByteArray, CEKWrapper>;
        const QByteArray key(16, '\x5a');
        QCOMPARE((TypesafeWrapper<quint16, FobTag>(513).description()), QStringLiteral("513"));
        QCOMPARE((TypesafeWrapper<QUuid, ServiceTag>(QUuid(QStringLiteral("6e6712c1-0000-4000-8000-00805f9b34fb")))
                         .description()),
            QStringLiteral("6E6712C1-0000-4000-8000-00805F9B34FB"));
        QCOMPARE((TypesafeWrapper<QByteArray, KEKWrapper>(key).description()), QStringLiteral("16 bytes"));
        QCOMPARE((TypesafeWrapper<QString, PublicKeyTag>(QStringLiteral("-----BEGIN")).description()),
            QStringLiteral("-----BEGIN"));
        QCOMPARE(
            (TypesafeWrapper<Sealed, EncryptedWrapper<Sealed>>(Sealed(key)).description()), QStringLiteral("16 bytes"));
        const TypesafeWrapper<quint16, FobTag> uid(7);
        QVERIFY(uid.debugDescription().endsWith(QStringLiteral(": 7")));
    }

    void recordRoundTripsWithConventions()
    {
        const SampleUserId first;
        const SampleUserId second;
        const Sample sample { first, QDateTime::fromMSecsSinceEpoch(978307201500, Qt::UTC), QByteArray("\x00\xff", 2),
            { { first, QStringLiteral("a") }, { second, QStringLiteral("b") } } };
        const QJsonObject encoded = sample.toJson();
        QCOMPARE(encoded.value(QStringLiteral("created")).toDouble(), 1.5);
        QCOMPARE(encoded.value(QStringLiteral("blob")).toString(), QStringLiteral("AP8="));
        const QJsonArray names = encoded.value(QStringLiteral("names")).toArray();
        QCOMPARE(names.size(), 4);
        QVERIFY(names.contains(QJsonValue(first.uuidString())));

        const Sample decoded = json::decodeFromBytes<Sample>(json::encodeToBytes(sample));
        QCOMPARE(decoded.owner, sample.owner);
        QCOMPARE(decoded.created, sample.created);
        QCOMPARE(decoded.blob, sample.blob);
        QCOMPARE(decoded.names, sample.names);
        QCOMPARE(json::toBytes(json::encode(QMap<SampleUserId, QString> {})), QByteArray("[]"));
    }

    void millisecondDatesAndLenientBase64()
    {
        const json::OptionsScope scope({ json::DateEncoding::MillisecondsSince1970, true });
        QCOMPARE(json::decode<QDateTime>(1700000000123.0).toMSecsSinceEpoch(), 1700000000123LL);
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<QDateTime>(1e300));
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<QDateTime>(-1e300));
        QCOMPARE(json::decode<QByteArray>(QStringLiteral("AP\n8=")), QByteArray("\x00\xff", 2));
    }

    void strictBase64RejectsStrayCharacters()
    {
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<QByteArray>(QStringLiteral("AP\n8=")));
    }

    // One rule for both readers: whole groups of four, padding only at the end. The lenient reader
    // first skips what is outside the alphabet, so it takes whatever the strict one takes, as the same
    // bytes. An invalid QVariant stands for a refused text.
    void base64StrictAndLenientReadings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("strict");
        QTest::addColumn<QVariant>("lenient");
        const auto bytes = [](const char* hex) { return QVariant(QByteArray::fromHex(hex)); };
        const QVariant refused;
        QTest::newRow("empty") << QString() << bytes("") << bytes("");
        QTest::newRow("one byte, two pads") << QStringLiteral("/w==") << bytes("ff") << bytes("ff");
        QTest::newRow("two bytes, one pad") << QStringLiteral("AP8=") << bytes("00ff") << bytes("00ff");
        QTest::newRow("three bytes") << QStringLiteral("+/9h") << bytes("fbff61") << bytes("fbff61");
        QTest::newRow("groups then a pad")
            << QStringLiteral("QUJDREVGRw==") << bytes("41424344454647") << bytes("41424344454647");
        QTest::newRow("loose low bits") << QStringLiteral("QR==") << bytes("41") << bytes("41");
        QTest::newRow("unpadded") << QStringLiteral("Q0") << refused << refused;
        QTest::newRow("unpadded, group and a half") << QStringLiteral("AP8") << refused << refused;
        QTest::newRow("one pad short") << QStringLiteral("Q0=") << refused << refused;
        QTest::newRow("pad inside") << QStringLiteral("AP==AP8=") << refused << refused;
        QTest::newRow("three pads") << QStringLiteral("A===") << refused << refused;
        QTest::newRow("only pads") << QStringLiteral("====") << refused << refused;
        QTest::newRow("url alphabet") << QStringLiteral("-_8=") << refused << refused;
        QTest::newRow("line break") << QStringLiteral("QUJD\nREVG") << refused << bytes("414243444546");
        QTest::newRow("blanks around") << QStringLiteral(" Q0== ") << refused << bytes("43");
        QTest::newRow("latin-1 letter") << QStringLiteral("AP\u00e98=") << refused << bytes("00ff");
        QTest::newRow("beyond latin-1") << QStringLiteral("AP\u20ac8=") << refused << bytes("00ff");
        QTest::newRow("unpadded after skipping") << QStringLiteral("Q0\n") << refused << refused;
    }
    void base64StrictAndLenientReadings()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, strict);
        QFETCH(QVariant, lenient);
        for (const auto& [isLenient, expected] : { std::pair { false, strict }, std::pair { true, lenient } }) {
            if (!expected.isValid()) {
                QVERIFY_THROWS_EXCEPTION(DecodingError, json::decodeBase64(text, isLenient));
            } else {
                QCOMPARE(json::decodeBase64(text, isLenient), expected.toByteArray());
            }
        }
    }

    // Long texts go through the block decoder: every length around its block edges, and one character
    // of a long text replaced by every byte, must read exactly as Qt's decoder reads them, and be
    // refused exactly when they are not standard padded base64.
    void strictBase64ReadsBlocksAsQtReadsThem()
    {
        const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        const auto isStandard = [&alphabet](const QByteArray& text) {
            qsizetype end = text.size();
            while (end > 0 && text.size() - end < 2 && text.at(end - 1) == '=') {
                --end;
            }
            return text.size() % 4 == 0
                && std::all_of(text.begin(), text.begin() + end, [&](char c) { return alphabet.contains(c); });
        };
        const auto reading = [](const QByteArray& text, bool lenient) -> std::optional<QByteArray> {
            try {
                return json::decodeBase64(QString::fromLatin1(text), lenient);
            } catch (const DecodingError&) {
                return std::nullopt;
            }
        };
        const auto check = [&isStandard, &reading](const QByteArray& text) {
            const std::optional<QByteArray> strict = json::decodeStrictBase64(text);
            QCOMPARE(strict.has_value(), isStandard(text));
            if (strict) {
                QCOMPARE(*strict, *QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors));
            }
            // The text readers agree with the byte reader, and the lenient one takes what the strict one takes.
            QCOMPARE(reading(text, false), strict);
            if (strict) {
                QCOMPARE(reading(text, true), strict);
            }
        };
        test::SeededRandom random;
        QByteArray bytes(400, Qt::Uninitialized);
        random.fill(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
        for (qsizetype length = 0; length <= bytes.size(); ++length) {
            check(bytes.left(length).toBase64());
        }
        const QByteArray text = bytes.left(128).toBase64();
        for (qsizetype at = 0; at < text.size(); ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                QByteArray changed = text;
                changed[at] = char(byte);
                check(changed);
            }
        }
    }

    void snakeCaseKeysConvertAtAnyDepth()
    {
        const QJsonObject camel { { "vaultData", QJsonArray { QJsonObject { { "credId", 1 } } } } };
        QCOMPARE(json::convertKeysFromSnakeCase(camel), QJsonValue(camel));
        const QJsonObject nested { { "vaultData", QJsonArray { QJsonObject { { "cred_id", 1 } } } } };
        QCOMPARE(json::convertKeysFromSnakeCase(nested), QJsonValue(camel));
    }

    void snakeCaseKeysConvert_data()
    {
        QTest::addColumn<QString>("snake");
        QTest::addColumn<QString>("camel");
        QTest::newRow("two words") << QStringLiteral("vault_session_id") << QStringLiteral("vaultSessionId");
        QTest::newRow("one word") << QStringLiteral("token") << QStringLiteral("token");
        QTest::newRow("leading underscore") << QStringLiteral("_user_id") << QStringLiteral("_userId");
        QTest::newRow("already camel") << QStringLiteral("userId") << QStringLiteral("userId");
    }
    void snakeCaseKeysConvert()
    {
        QFETCH(QString, snake);
        QFETCH(QString, camel);
        QCOMPARE(json::camelCaseFromSnakeCase(snake), camel);
    }

    void missingKeyAndMismatchNameTheirPath()
    {
        const QJsonObject object { { QStringLiteral("count"), QStringLiteral("three") } };
        try {
            json::field<int>(object, QStringLiteral("count"));
            QFAIL("should throw");
        } catch (const DecodingError& error) {
            QCOMPARE(error.code(), DecodingErrorCode::typeMismatch);
            QCOMPARE(error.codingPath(), QStringList { QStringLiteral("count") });
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::field<int>(object, QStringLiteral("other")));
        QCOMPARE(json::optionalField<int>(object, QStringLiteral("other")), std::nullopt);
    }

    void failableElementsDecodeAsAbsence()
    {
        LogStore::shared().clear();
        const QJsonArray array { 1, QStringLiteral("two"), 3 };
        const auto decoded = json::decode<QList<FailableDecodable<int>>>(array);
        QCOMPARE(decoded.size(), 3);
        QVERIFY(decoded[0].base && !decoded[1].base && decoded[2].base);
        QCOMPARE(decodeDroppingFailures<int>(array), (QList<int> { 1, 3 }));
        const auto entries = LogStore::shared().entries({});
        QVERIFY(!entries.isEmpty());
        // The offending value is outside text: it never reaches the stored log.
        QCOMPARE(entries.first().message, QStringLiteral("Failed to decode int: <private>"));
        QCOMPARE(entries.first().category, QStringLiteral("Generic"));
    }
};

QTEST_GUILESS_MAIN(TestTypedIdentifiers)
#include "TestTypedIdentifiers.moc"
