#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include "base/LogStore.h"
#include "core/Networking/AnswerShape.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/VaultDownloadReader.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using quillmar::test::logLines;

namespace {

const QString Owner = QStringLiteral(R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"ann@example.com",)"
                                     R"("name":"Ann","permission":2147483647})");

QString base64(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toBase64());
}

QString sealed(const char* payload)
{
    return QStringLiteral(R"({"encryptedData":"%1","nonce":"%2"})").arg(base64(payload), base64("twelve-bytes"));
}

// An item as the service sends it, with `id` and the given members in place of the usual ones.
QString item(const QString& id, const QString& users = QStringLiteral("[%1]").arg(Owner),
    const QString& objKey = QStringLiteral(R"({"aes":%1,"rsa":""})").arg(sealed("item key")),
    const QString& payload = sealed("payload"))
{
    return QStringLiteral(R"({"credId":"%1","users":%2,"objKey":%3,"encryptedData":%4})")
        .arg(id, users, objKey, payload);
}

QByteArray answer(const QStringList& items)
{
    return QStringLiteral(R"({"status":0,"vaultData":[%1]})").arg(items.join(u",")).toUtf8();
}

const QString A = QStringLiteral("c2d3e4f5-a6b7-4c8d-9e0f-112233445566");
const QString B = QStringLiteral("D3E4F5A6-B7C8-4D9E-8F10-223344556677");

// What a decoding gave: the items, the carried ids of the rest, and the error lines it logged.
struct Outcome {
    QList<RawVaultObject> items;
    QList<VaultObjectId> undecodedIds;
    QStringList lines;
};

Outcome outcome(const GetVaultResponse& response)
{
    return { response.vaultData, response.undecodedIds, logLines(u"Generic") + logLines(u"Vault") };
}

} // namespace

class TestVaultDownloadReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The reader must read exactly what the tree decoder reads, log lines included, or leave the
    // answer to it.
    void readsWhatTheTreeDecoderReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        const QString share = QStringLiteral(R"({"rsa":"%1","aes":""})").arg(base64("rsa key"));
        const QString withExtra = QStringLiteral(R"({"encryptedData":"%1","nonce":"%2","extraAuthenticatedData":%3})");

        QTest::newRow("owned items") << answer({ item(A), item(B) }) << true;
        QTest::newRow("empty vault") << answer({}) << true;
        QTest::newRow("other members, spaces") << QByteArray(R"( { "vaultData" : [ )" + item(A).toUtf8()
            + R"( ] , "status" : 0 , "more" : { "list" : [ 1.5, true, null, "x" ] } } )")
                                               << true;
        QTest::newRow("unaccepted share")
            << answer({ item(A), item(B, QStringLiteral("[%1]").arg(Owner), share) }) << true;
        QString escapedSlashes = QStringLiteral(R"({"encryptedData":"%1","nonce":"%2"})")
                                     .arg(base64("\xff\xff\xffpayload"), base64("nonce"))
                                     .replace(u"/"_qs, u"\\/"_qs);
        QTest::newRow("escaped slash in base64") << answer({ item(
            A, QStringLiteral("[%1]").arg(Owner), QStringLiteral(R"({"aes":%1})").arg(sealed("key")), escapedSlashes) })
                                                 << true;
        QTest::newRow("line breaks in base64") << answer(
            { item(A, QStringLiteral("[%1]").arg(Owner), QStringLiteral(R"({"aes":%1})").arg(sealed("item key")),
                QStringLiteral(R"({"encryptedData":"cGF5\nbG9hZA==","nonce":"%1"})").arg(base64("nonce"))) })
                                               << true;
        QTest::newRow("no base64") << answer(
            { item(A, QStringLiteral("[%1]").arg(Owner), QStringLiteral(R"({"aes":%1})").arg(sealed("item key")),
                QStringLiteral(R"({"encryptedData":"!","nonce":""})")) })
                                   << true;
        QTest::newRow("additional data") << answer({ item(A, QStringLiteral("[%1]").arg(Owner),
            QStringLiteral(R"({"aes":%1})").arg(withExtra.arg(base64("key"), base64("nonce"), u"null"_qs)),
            withExtra.arg(base64("payload"), base64("nonce"), u"\""_qs + base64("aad") + u"\""_qs)) })
                                         << true;
        QTest::newRow("element no object") << answer({ item(A), u"5"_qs, u"[]"_qs }) << true;
        QTest::newRow("users missing, id carried") << answer(
            { QStringLiteral(R"({"credId":"%1","objKey":{"aes":%2},"encryptedData":%2})").arg(B, sealed("x")) })
                                                   << true;
        QTest::newRow("id no uuid") << answer({ item(u"item-1"_qs), item(A) }) << true;
        QTest::newRow("repeated key in an element")
            << answer({ item(A).replace(u"{\"credId\""_qs, u"{\"credId\":\""_qs + B + u"\",\"credId\""_qs) }) << true;
        QTest::newRow("snake-case element") << answer({ item(A).replace(u"credId"_qs, u"cred_id"_qs) }) << true;
        QTest::newRow("snake-case user") << answer({ item(A).replace(u"userId"_qs, u"user_id"_qs), item(B) }) << true;
        QTest::newRow("users of several people")
            << answer({ item(A), item(B, QStringLiteral("[%1,%1]").arg(Owner)), item(A, u"[]"_qs) }) << true;
        // Values larger than the piece the reader decodes at a time, as written and with escapes.
        const QString large = QString::fromLatin1(QByteArray(300'000, '\xfb').toBase64());
        const QString sealedLarge = QStringLiteral(R"({"encryptedData":"%1","nonce":"%2"})");
        QTest::newRow("value of several pieces") << answer({ item(A, QStringLiteral("[%1]").arg(Owner),
            QStringLiteral(R"({"aes":%1})").arg(sealed("key")), sealedLarge.arg(large, base64("nonce"))) })
                                                 << true;
        QTest::newRow("escaped value of several pieces") << answer(
            { item(A, QStringLiteral("[%1]").arg(Owner), QStringLiteral(R"({"aes":%1})").arg(sealed("key")),
                sealedLarge.arg(QString(large).replace(u"+"_qs, u"\\u002b"_qs).replace(u"/"_qs, u"\\/"_qs),
                    base64("nonce"))) }) << true;
        QTest::newRow("padding inside a large value")
            << answer({ item(A, QStringLiteral("[%1]").arg(Owner), QStringLiteral(R"({"aes":%1})").arg(sealed("key")),
                   sealedLarge.arg(QString(large).replace(100'000, 4, u"AA=="_qs), base64("nonce"))) })
            << true;

        // Text a list is cut at when it is read in batches, in strings where it must not be cut.
        const QString noted = item(A).replace(
            u"{\"credId\""_qs, QStringLiteral("{\"note\":\"],[{\\\"x\\\":\\\"]}\\\\\\\",\\\"\\\\\",\"credId\""));
        QTest::newRow("brackets, separators and escaped quotes in strings")
            << answer({ item(B), noted, item(B), QString(noted).replace(u"]}"_qs, u"},{\\\""_qs), item(A) }) << true;
        // The same place in two batches: the one list must not be taken for the other.
        const QString other = QString(Owner).replace(u"ann@example.com"_qs, u"bob@example.com"_qs);
        QTest::newRow("different holders at the same place in their batches")
            << answer({ item(A), item(B, QStringLiteral("[%1]").arg(other)), item(A) }) << true;
        QTest::newRow("blanks around elements")
            << QByteArray("{\"vaultData\":[ \n" + item(A).toUtf8() + " ,\t" + item(B).toUtf8() + "\r\n], \"status\":0}")
            << true;
        QTest::newRow("other lists beside the items")
            << QByteArray("{\"before\":[1,\"],\",{\"a\":[2,3]}],\"vaultData\":[" + item(A).toUtf8()
                   + R"(],"after":[[4],{"b":"x"},null])" + "}")
            << true;

        QTest::newRow("snake-case top key") << QByteArray(R"({"status":0,"vault_data":[]})") << false;
        QTest::newRow("escaped underscore in top key") << QByteArray("{\"status\":0,\"vault\\u005fdata\":[]}") << false;
        QTest::newRow("no vaultData") << QByteArray(R"({"status":0})") << false;
        QTest::newRow("vaultData twice") << QByteArray(R"({"vaultData":[],"vaultData":[]})") << false;
        QTest::newRow("vaultData null") << QByteArray(R"({"status":0,"vaultData":null})") << false;
        QTest::newRow("malformed unused value")
            << answer({ item(A).replace(u"\"rsa\":\"\""_qs, u"\"rsa\":tru"_qs) }) << false;
        QTest::newRow("text after the answer") << answer({ item(A) }) + " {}" << false;
        QTest::newRow("cut short") << answer({ item(A) }).chopped(3) << false;
        QTest::newRow("array at the top") << QByteArray("[]") << false;
        QTest::newRow("malformed element in a late batch")
            << answer({ item(A), item(B), item(A), item(B), QStringLiteral("{\"credId\":tru}"), item(A) }) << false;
        QTest::newRow("malformed value in another list")
            << QByteArray(R"({"vaultData":[)" + item(A).toUtf8() + R"(],"more":[1,2,3,4,5,6,7,8,9,tru]})") << false;
        QTest::newRow("separator before the end") << answer({ item(A), item(B), u" "_qs }) << false;
        QTest::newRow("separator after nothing") << answer({ u" "_qs, item(A), item(B) }) << false;
        QTest::newRow("two separators") << answer({ item(A), u""_qs, item(B) }) << false;
        QTest::newRow("list closed as an object") << answer({ item(A), item(B) }).replace("}]}", "}}}") << false;
        QTest::newRow("text after the answer, after lists")
            << answer({ item(A), item(B) }) + R"( {"vaultData":[]})" << false;
        QTest::newRow("string left open") << answer({ item(A), item(B) }).chopped(1) + ",\"x\":\"}" << false;
    }
    void readsWhatTheTreeDecoderReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);

        LogStore::shared().clear();
        const std::optional<GetVaultResponse> fromText = VaultDownloadReader::read(text);
        const std::optional<Outcome> readOutcome = fromText ? std::optional(outcome(*fromText)) : std::nullopt;
        QCOMPARE(fromText.has_value(), read);

        // Read with its lists cut in batches, every element alone up to all in one, and with batches
        // too large to copy (read whole): the same outcome.
        const AnswerShape shape = AnswerShape::of(text);
        for (const VaultDownloadReader::Batches batches :
            { VaultDownloadReader::Batches { 1, 64 << 20 }, VaultDownloadReader::Batches { 7, 64 << 20 },
                VaultDownloadReader::Batches { 600, 64 << 20 }, VaultDownloadReader::Batches { 1, 300 } }) {
            LogStore::shared().clear();
            const std::optional<GetVaultResponse> inBatches = VaultDownloadReader::read(text, shape, batches);
            QCOMPARE(inBatches.has_value(), read);
            if (read) {
                const Outcome batched = outcome(*inBatches);
                QCOMPARE(batched.items, readOutcome->items);
                QCOMPARE(batched.undecodedIds, readOutcome->undecodedIds);
                QCOMPARE(batched.lines, readOutcome->lines);
            }
        }

        LogStore::shared().clear();
        std::optional<Outcome> treeOutcome;
        try {
            treeOutcome = outcome(QMJSONDecoder::decodeTree<GetVaultResponse>(text));
        } catch (const DecodingError&) {
        }
        if (!read) {
            return;
        }
        QVERIFY(treeOutcome);
        QCOMPARE(readOutcome->items, treeOutcome->items);
        QCOMPARE(readOutcome->undecodedIds, treeOutcome->undecodedIds);
        QCOMPARE(readOutcome->lines, treeOutcome->lines);
        // The decoder's own entry point takes the reader's answer, and the tree's for what it leaves.
        QCOMPARE(QMJSONDecoder::decode<GetVaultResponse>(text).vaultData, treeOutcome->items);
    }

    // The sealed values of all items are held in one buffer they share: each must keep its own bytes
    // once the answer and every other record are gone, end in a zero byte as every byte array does,
    // and a change to one must never show in another.
    void sealedValuesOutliveTheAnswerAndStayApart()
    {
        std::optional<RawVaultObject> kept;
        std::optional<RawVaultObject> other;
        {
            QByteArray text = answer({ item(A),
                item(B, QStringLiteral("[%1]").arg(Owner), QStringLiteral(R"({"aes":%1})").arg(sealed("other key")),
                    sealed("other payload")) });
            std::optional<GetVaultResponse> response = VaultDownloadReader::read(text);
            QVERIFY(response);
            QCOMPARE(response->vaultData.size(), 2);
            kept = response->vaultData.at(0);
            other = response->vaultData.at(1);
            // What the answer's buffer held is overwritten before it goes.
            text.fill('x');
        }
        const GCMObject<QByteArray>& payload = kept->encryptedData();
        QCOMPARE(payload.encryptedData(), QByteArray("payload"));
        QCOMPARE(payload.nonce().rawValue(), QByteArray("twelve-bytes"));
        QCOMPARE(payload.encryptedData().constData()[payload.encryptedData().size()], '\0');
        const auto& key = std::get<SharePackage::Owned>(kept->objKey().type()).aes;
        QCOMPARE(key.encryptedData(), QByteArray("item key"));

        QByteArray changed = other->encryptedData().encryptedData();
        changed.append("-and-more-than-fits-between");
        changed[0] = 'O';
        QCOMPARE(changed, QByteArray("Other payload-and-more-than-fits-between"));
        QCOMPARE(other->encryptedData().encryptedData(), QByteArray("other payload"));
        QCOMPARE(payload.encryptedData(), QByteArray("payload"));
        QCOMPARE(key.encryptedData(), QByteArray("item key"));

        // The last holder may change its bytes in place; what the others held is gone by then.
        kept.reset();
        QByteArray last = other->encryptedData().encryptedData();
        other.reset();
        last.append(QByteArray(64, 'z'));
        QCOMPARE(last, QByteArray("other payload") + QByteArray(64, 'z'));
    }

    // A download of megabytes has its values' room faulted in ahead of the reader, and the room it
    // did not fill given back at the end: every value, the last ones most of all, reads back whole.
    void everyValueOfALargeDownloadReadsBack()
    {
        QStringList items;
        for (int i = 0; i < 2500; ++i) {
            const QByteArray payload = QByteArray::number(i).repeated(2048 / (QByteArray::number(i).size()));
            items.append(item(QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("[%1]").arg(Owner),
                QStringLiteral(R"({"aes":%1,"rsa":""})").arg(sealed("item key")),
                QStringLiteral(R"({"encryptedData":"%1","nonce":"%2"})")
                    .arg(QString::fromLatin1(payload.toBase64()), base64("twelve-bytes"))));
        }
        const QByteArray text = answer(items);
        QVERIFY(text.size() > qsizetype(6) << 20);
        const std::optional<GetVaultResponse> response = VaultDownloadReader::read(text);
        QVERIFY(response);
        QCOMPARE(response->vaultData.size(), 2500);
        QCOMPARE(response->vaultData, QMJSONDecoder::decodeTree<GetVaultResponse>(text).vaultData);
        QCOMPARE(response->vaultData.last().encryptedData().encryptedData().left(4), QByteArray("2499"));
    }

    // A vault of the smallest items, as the service writes them (absent values as null), with more
    // structure than the parser's index once took for its size (16 MiB and an eighth of the text),
    // which a vault of 175,000 such items of 1.3 KB passed: every item is read, and nothing is logged.
    void readsAVaultOfSmallItems()
    {
        const QString sealedAsSent
            = QStringLiteral(R"({"encryptedData":"%1","nonce":"%2","extraAuthenticatedData":null})");
        const QByteArray payload = QByteArray(84, '\x5a');
        const QByteArray one = item(A, QStringLiteral("[%1]").arg(Owner),
            QStringLiteral(R"({"aes":%1,"rsa":""})")
                .arg(sealedAsSent.arg(base64("a key of thirty-two bytes, sealed"), base64("twelve-bytes"))),
            sealedAsSent.arg(QString::fromLatin1(payload.toBase64()), base64("twelve-bytes")))
                                   .toUtf8();
        QVERIFY2(one.size() >= 500 && one.size() <= 530, QByteArray::number(one.size()).constData());
        constexpr int Items = 90'000;
        QByteArray text = R"({"status":0,"vaultData":[)" + QByteArray(one + ',').repeated(Items);
        text.back() = ']';
        text.append('}');
        QVERIFY(4 * qint64(AnswerShape::of(text).structurals) > (qint64(16) << 20) + text.size() / 8);

        LogStore::shared().clear();
        const GetVaultResponse response = QMJSONDecoder::decode<GetVaultResponse>(text);
        QCOMPARE(response.vaultData.size(), Items);
        QCOMPARE(response.vaultData.last().encryptedData().encryptedData(), payload);
        QCOMPARE(logLines(u"Vault") + logLines(u"Generic"), QStringList());
    }

    // Answers a parser would pay many times their size for are left to the tree decoder, which
    // refuses them before parsing: a list of small values (simdjson indexes four bytes a character),
    // nesting deeper than an answer may, and more pieces than the largest vault to read one by one.
    void costlyShapesAreRefusedUnparsed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // The reader's own line, naming why it did not read the text, for those it refuses itself.
        QTest::addColumn<QString>("logged");
        const QString tooCostly = QStringLiteral("dataCorrupted: The answer holds too many values to read");
        const auto tooDense = [](const QByteArray& text) {
            return QStringLiteral("The download of %1 bytes holds %2 structural characters, more than its reader "
                                  "indexes")
                .arg(text.size())
                .arg(AnswerShape::of(text).structurals);
        };
        QByteArray zeros = QByteArray("0,").repeated(10 << 20);
        zeros.chop(1);
        const QByteArray zeroList = R"({"status":0,"vaultData":[)" + zeros + "]}";
        QTest::newRow("20 MiB of zeros") << zeroList << tooCostly << tooDense(zeroList);
        const QByteArray beside = R"({"status":0,"vaultData":[)" + item(A).toUtf8() + R"(],"more":[)" + zeros + "]}";
        QTest::newRow("zeros beside the items") << beside << tooCostly << tooDense(beside);
        QTest::newRow("deep nesting") << QByteArray(
            R"({"status":0,"vaultData":[)" + QByteArray(65, '[') + QByteArray(65, ']') + "]}")
                                      << QStringLiteral("dataCorrupted: The answer nests deeper than 64 levels.")
                                      << QString();
        // Each list of users a piece of its own; the tree decoder's limit is its budget.
        QStringList many;
        for (int i = 0; i <= VaultDownloadReader::MostTreePieces; ++i) {
            many.append(QString::number(i));
        }
        QTest::newRow("more pieces than items")
            << answer(many) << QStringLiteral("dataCorrupted at vaultData: More than 100000 items could not be read.")
            << QString();
    }
    void costlyShapesAreRefusedUnparsed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(QString, logged);
        LogStore::shared().clear();
        QVERIFY(!VaultDownloadReader::read(text));
        const QStringList lines = logLines(u"Vault", LogLevel::Error);
        if (logged.isEmpty()) {
            QCOMPARE(lines, QStringList());
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
        }
        try {
            QMJSONDecoder::decode<GetVaultResponse>(text);
            QFAIL("expected a decoding error");
        } catch (const DecodingError& failure) {
            QVERIFY2(failure.userMessage().startsWith(error), qPrintable(failure.userMessage()));
        }
    }

    // A buffer without room after the text is read from a copy; the transport's leaves the room.
    void readsABufferWithoutRoomAfterIt()
    {
        const QByteArray text = answer({ item(A), item(B) });
        const QByteArray tight = QByteArray::fromRawData(text.constData(), text.size());
        QCOMPARE(tight.capacity(), 0);
        const std::optional<GetVaultResponse> response = VaultDownloadReader::read(tight);
        QVERIFY(response);
        QCOMPARE(response->vaultData, QMJSONDecoder::decodeTree<GetVaultResponse>(text).vaultData);
    }
};

QTEST_GUILESS_MAIN(TestVaultDownloadReader)
#include "TestVaultDownloadReader.moc"
