#include <QTest>

#include "base/LogStore.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/VaultDownloadDecoder.h"

using namespace quillmar;

namespace {

// JSON written with single quotes, which moc and the reader both take more easily.
QByteArray j(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray ItemText = "c2d3e4f5-a6b7-4c8d-9e0f-112233445566";
const QByteArray OtherItemText = "d3e4f5a6-b7c8-4d9e-8f10-223344556677";
const QByteArray Owner = j(
    "{'userId':'0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b','email':'ann@example.com','name':'Ann','permission':2147483647}");
// "item key", "payload" and a twelve-byte nonce in base64.
const QByteArray Sealed = j("{'encryptedData':'aXRlbSBrZXk=','nonce':'dHdlbHZlLWJ5dGVz'}");
const QByteArray SealedPayload = j("{'encryptedData':'cGF5bG9hZA==','nonce':'dHdlbHZlLWJ5dGVz'}");

QByteArray item(const QByteArray& credId, const QByteArray& users = '[' + Owner + ']',
    const QByteArray& objKey = j("{'aes':") + Sealed + j(",'rsa':''}"), const QByteArray& payload = SealedPayload)
{
    return j("{'credId':'") + credId + j("','users':") + users + j(",'objKey':") + objKey + j(",'encryptedData':")
        + payload + '}';
}

QByteArray answer(const QByteArrayList& items)
{
    return j("{'status':0,'vaultData':[") + items.join(',') + "]}";
}

// What a decoding gives, in a form two decodings can be compared by: the records and left-out ids,
// or the error, and every line it logged.
struct Outcome {
    std::optional<GetVaultResponse> response;
    QString error;
    QStringList log;

    bool operator==(const Outcome& other) const
    {
        const bool sameResponse = response.has_value() == other.response.has_value()
            && (!response
                || (response->vaultData == other.response->vaultData
                    && response->undecodedIds == other.response->undecodedIds));
        return sameResponse && error == other.error && log == other.log;
    }
};

template <typename Decode> Outcome outcomeOf(Decode decode)
{
    LogStore::shared().clear();
    Outcome outcome;
    try {
        outcome.response = decode();
    } catch (const DecodingError& error) {
        outcome.error = error.userMessage();
    }
    for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
        outcome.log << entry.category + u": " + entry.message;
    }
    return outcome;
}

char* describe(const Outcome& outcome)
{
    QString text = outcome.response ? QStringLiteral("%1 kept, %2 left out")
                                          .arg(outcome.response->vaultData.size())
                                          .arg(outcome.response->undecodedIds.size())
                                    : QStringLiteral("error ") + outcome.error;
    return qstrdup((text + u" | " + outcome.log.join(u" | ")).toUtf8().constData());
}

} // namespace

namespace QTest {
template <> char* toString(const Outcome& outcome)
{
    return describe(outcome);
}
} // namespace QTest

class TestVaultDownloadDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fast reading must give what the tree gives, record for record, error for error, log line
    // for log line; the rows are the forms where the two could part.
    void readsAsTheTreeDoes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("kept");
        QTest::newRow("owned items") << answer({ item(ItemText), item(OtherItemText) }) << 2;
        QTest::newRow("empty vault") << answer({}) << 0;
        QTest::newRow("upper-case id") << answer({ item(ItemText.toUpper()) }) << 1;
        QTest::newRow("share not yet accepted")
            << answer({ item(ItemText, "[]", j("{'aes':'','rsa':'d3JhcHBlZA=='}")) }) << 1;
        QTest::newRow("extra authenticated data") << answer(
            { item(ItemText, '[' + Owner + ']',
                  j("{'aes':{'encryptedData':'aXRlbSBrZXk=','nonce':'dHdlbHZlLWJ5dGVz','extraAuthenticatedData':'YWFk'}"
                    "}")),
                item(OtherItemText, '[' + Owner + ']',
                    j("{'aes':{'encryptedData':'aXRlbSBrZXk=','nonce':'dHdlbHZlLWJ5dGVz','extraAuthenticatedData':null}"
                      "}")) }) << 2;
        QTest::newRow("escaped slash in base64") << answer({ item(ItemText, '[' + Owner + ']',
            j("{'aes':") + Sealed + '}', j("{'encryptedData':'P\\/8=','nonce':'dHdlbHZlLWJ5dGVz'}")) })
                                                 << 1;
        QTest::newRow("line break in base64") << answer({ item(ItemText, '[' + Owner + ']', j("{'aes':") + Sealed + '}',
            j("{'encryptedData':'cGF5\\nbG9hZA==','nonce':'dHdlbHZlLWJ5dGVz'}")) })
                                              << 1;
        QTest::newRow("not base64") << answer({ item(ItemText, '[' + Owner + ']', j("{'aes':") + Sealed + '}',
                                                    j("{'encryptedData':'abc','nonce':'dHdlbHZlLWJ5dGVz'}")),
            item(OtherItemText) }) << 1;
        QTest::newRow("permission written as 1.0") << answer({ item(ItemText,
            j("[{'userId':'0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b','email':'a','name':'b','permission':1.0}]")) })
                                                   << 1;
        QTest::newRow("permission out of range") << answer({ item(ItemText,
            j("[{'userId':'0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b','email':'a','name':'b','permission':4294967296}]")) })
                                                 << 0;
        QTest::newRow("null users") << answer({ item(ItemText, "null") }) << 0;
        QTest::newRow("id not a uuid") << answer({ item("item-1") }) << 0;
        QTest::newRow("element not an object") << answer({ "null", "7", item(ItemText) }) << 1;
        QTest::newRow("key given twice") << answer({ j("{'credId':'") + OtherItemText + j("',")
            + item(ItemText).mid(1) }) << 1;
        QTest::newRow("keys of no record") << answer({ j("{'note':{'x':[1,2]},") + item(ItemText).mid(1) }) << 1;
        QTest::newRow("names in any script") << answer({ item(ItemText,
            j("[{'userId':'0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b','email':'\\u00e9\\ud83d\\ude00@x','name':'Zoë "
              "山','permission':1}]")) }) << 1;
        QTest::newRow("snake-case answer") << QByteArray(j("{'status':0,'vault_data':[") + item(ItemText) + "]}") << 1;
        QTest::newRow("snake-case key in an item")
            << answer({ item(ItemText).replace("\"credId\"", "\"cred_id\"") }) << 1;
        QTest::newRow("no vaultData") << QByteArray(j("{'status':0}")) << -1;
        QTest::newRow("null vaultData") << QByteArray(j("{'status':0,'vaultData':null}")) << -1;
        QTest::newRow("not JSON") << QByteArray(j("{'status':0,'vaultData':[")) << -1;
    }
    void readsAsTheTreeDoes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, kept);
        const Outcome tree = outcomeOf([&] { return QMJSONDecoder::decodeTree<GetVaultResponse>(answer); });
        QCOMPARE(tree.response ? int(tree.response->vaultData.size()) : -1, kept);
        // An answer as it arrives, and one with room after its end (which simdjson reads in place).
        QByteArray roomy;
        roomy.reserve(answer.size() + 128);
        roomy.append(answer);
        for (const QByteArray& text : { QByteArray(answer.constData(), answer.size()), roomy }) {
            QCOMPARE(outcomeOf([&] { return QMJSONDecoder::decode<GetVaultResponse>(text); }), tree);
        }
    }
};

QTEST_GUILESS_MAIN(TestVaultDownloadDecoder)
#include "TestVaultDownloadDecoder.moc"
