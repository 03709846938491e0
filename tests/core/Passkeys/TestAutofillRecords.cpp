#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Passkeys/AutofillData.h"
#include "core/Passkeys/HTMLInputField.h"

using namespace quillmar;

namespace {

using Kind = HTMLInputFieldType::Kind;

QJsonObject object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        qWarning("bad fixture %s: %s", json.constData(), qPrintable(error.errorString()));
    }
    return document.object();
}

QList<HTMLInputField> fields(const QByteArray& json)
{
    QList<HTMLInputField> result;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
        result.append(HTMLInputField(value.toObject()));
    }
    return result;
}

} // namespace

class TestAutofillRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("text") << "text" << Kind::text << "Text";
        QTest::newRow("email") << "email" << Kind::email << "Email Address";
        QTest::newRow("password") << "password" << Kind::password << "Password";
        QTest::newRow("url") << "url" << Kind::url << "URL";
        QTest::newRow("select-one") << "select-one" << Kind::selectOne << "Option";
        QTest::newRow("checkbox") << "checkbox" << Kind::unknown << "checkbox";
        QTest::newRow("letter case counts") << "Text" << Kind::unknown << "Text";
        QTest::newRow("empty") << "" << Kind::unknown << "";
    }
    void kinds()
    {
        QFETCH(QString, raw);
        QFETCH(Kind, kind);
        QFETCH(QString, label);
        const HTMLInputFieldType type(raw);
        QCOMPARE(type.kind(), kind);
        QCOMPARE(type.label(), label);
        QCOMPARE(type.rawValue(), raw);
        QCOMPARE(json::decode<HTMLInputFieldType>(QJsonValue(raw)), type);
    }

    void unknownCarryingAKnownTextIsThatKind()
    {
        QCOMPARE(HTMLInputFieldType::unknown(QStringLiteral("text")), HTMLInputFieldType::text());
        QCOMPARE(qHash(HTMLInputFieldType::unknown(QStringLiteral("text"))), qHash(HTMLInputFieldType::text()));
        HTMLInputField field;
        field.setType(HTMLInputFieldType::unknown(QStringLiteral("text")));
        QCOMPARE(field.rawDictionary(), object(R"({"type": "text"})"));
        QCOMPARE(field.type()->kind(), Kind::text);

        const QList<HTMLInputFieldType> offered { HTMLInputFieldType::text(), HTMLInputFieldType::email(),
            HTMLInputFieldType::url(), HTMLInputFieldType::password() };
        QCOMPARE(HTMLInputFieldType::allCases(), offered);
    }

    void fieldProperties()
    {
        const HTMLInputField made(HTMLInputFieldType::email(), QStringLiteral("E-mail"), QString());
        QCOMPARE(made.rawDictionary(), object(R"({"type": "email", "label": "E-mail", "value": ""})"));

        HTMLInputField field(object(R"({"type": 5, "name": ["x"], "extra": true})"));
        QCOMPARE(field.type(), std::nullopt);
        QCOMPARE(field.name(), std::nullopt);
        QCOMPARE(field.value(), QString());
        field.setValue(QString());
        field.setId(QStringLiteral("user"));
        field.setOption(QStringLiteral("o"));
        field.setOption(std::nullopt);
        QCOMPARE(
            field.rawDictionary(), object(R"({"type": 5, "name": ["x"], "extra": true, "value": "", "id": "user"})"));
    }

    void viewLabel_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("viewLabel");
        QTest::newRow("label") << QByteArray(R"({"label": "L", "name": "N", "id": "I"})") << "L";
        QTest::newRow("empty label falls back to name") << QByteArray(R"({"label": "", "name": "N"})") << "N";
        QTest::newRow("then id") << QByteArray(R"({"label": "", "name": "", "id": "I"})") << "I";
        QTest::newRow("label of another kind") << QByteArray(R"({"label": 3, "id": "I"})") << "I";
        QTest::newRow("nothing") << QByteArray(R"({"label": ""})") << "";
    }
    void viewLabel()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, viewLabel);
        HTMLInputField field(object(stored));
        QCOMPARE(field.viewLabel(), viewLabel);

        field.setViewLabel(QStringLiteral("Login"));
        QCOMPARE(field.label(), QStringLiteral("Login"));
        QCOMPARE(field.name(), QStringLiteral("Login"));
        QCOMPARE(field.id(), HTMLInputField(object(stored)).id());
    }

    void isEmpty_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QByteArray("{}") << true;
        QTest::newRow("a lone empty label") << QByteArray(R"({"label": ""})") << false;
        QTest::newRow("a lone empty id") << QByteArray(R"({"id": ""})") << false;
        QTest::newRow("option and autocomplete only") << QByteArray(R"({"option": "a", "autocomplete": "b"})") << true;
        QTest::newRow("type of another kind") << QByteArray(R"({"type": 5, "name": 1})") << true;
        QTest::newRow("a type") << QByteArray(R"({"type": "checkbox"})") << false;
        QTest::newRow("empty value") << QByteArray(R"({"value": ""})") << true;
        QTest::newRow("a value") << QByteArray(R"({"value": "v"})") << false;
    }
    void isEmpty()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, empty);
        QCOMPARE(HTMLInputField(object(stored)).isEmpty(), empty);
    }

    void decodingFromTheBrowser()
    {
        const HTMLInputField field = json::decode<HTMLInputField>(object(
            R"({"id": 5, "type": "checkbox", "label": null, "name": "n", "value": "x", "option": "o", "other": 1})"));
        QCOMPARE(field.rawDictionary(), object(R"({"type": "checkbox", "name": "n", "value": "x", "option": "o"})"));
        QCOMPARE(json::encode(field), QJsonValue(field.rawDictionary()));

        for (const QByteArray& json :
            { QByteArray(R"({"id": "a"})"), QByteArray(R"({"value": null})"), QByteArray(R"({"value": 1})") }) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<HTMLInputField>(object(json)));
        }
    }

    void autofillDataLists()
    {
        AutofillData data(object(R"({"initialUsername": "jane", "allUsernames": {"value": "a"},
            "unclassifiedInputsData": [1, {"value": "a"}, "b", {"value": "c"}], "extra": 2})"));
        QCOMPARE(data.initialUsername(), std::nullopt);
        QCOMPARE(data.allUsernames().size(), 0);
        const QList<HTMLInputField> inputs = data.unclassifiedInputsData();
        QCOMPARE(inputs.size(), 2);
        QCOMPARE(inputs[1].value(), QStringLiteral("c"));

        data.setAllUsernames({});
        data.setInitialUsername(inputs[0]);
        data.setUnclassifiedInputsData(inputs);
        QCOMPARE(data.rawDictionary(), object(R"({"initialUsername": {"value": "a"}, "allUsernames": [],
            "unclassifiedInputsData": [{"value": "a"}, {"value": "c"}], "extra": 2})"));
        data.setInitialUsername(std::nullopt);
        QVERIFY(!data.rawDictionary().contains(u"initialUsername"));
        QCOMPARE(AutofillData().rawDictionary(), QJsonObject());
    }

    void equality_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("empty and empty lists")
            << QByteArray("{}") << QByteArray(R"({"unclassifiedInputsData": [], "other": 1})") << true;
        QTest::newRow("one without initial username")
            << QByteArray(R"({"initialUsername": {"value": ""}})") << QByteArray("{}") << false;
        QTest::newRow("keys no property names do not count")
            << QByteArray(R"({"initialUsername": {"value": "v", "x": 1}})")
            << QByteArray(R"({"initialUsername": {"value": "v"}})") << true;
        QTest::newRow("absent label is not an empty one")
            << QByteArray(R"({"allUsernames": [{"label": ""}]})") << QByteArray(R"({"allUsernames": [{}]})") << false;
        QTest::newRow("option counts") << QByteArray(R"({"unclassifiedInputsData": [{"option": "a"}]})")
                                       << QByteArray(R"({"unclassifiedInputsData": [{"option": "b"}]})") << false;
        QTest::newRow("order counts") << QByteArray(R"({"allUsernames": [{"id": "a"}, {"id": "b"}]})")
                                      << QByteArray(R"({"allUsernames": [{"id": "b"}, {"id": "a"}]})") << false;
    }
    void equality()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(AutofillData::storageEquals(AutofillData(object(a)), AutofillData(object(b))), equal);
        QCOMPARE(AutofillData(object(b)) == AutofillData(object(a)), equal);
    }

    void updateInputFields_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("submitted");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("id-less field becomes the initial username when there is none")
            << QByteArray("{}") << QByteArray(R"([{"name": "u", "value": "jane"}])")
            << QByteArray(R"({"initialUsername": {"name": "u", "value": "jane"}})");
        QTest::newRow("field with an id and nothing stored is dropped")
            << QByteArray("{}") << QByteArray(R"([{"id": "u", "value": "jane"}])") << QByteArray("{}");
        QTest::newRow("same id replaces the initial username whole")
            << QByteArray(R"({"initialUsername": {"id": "u", "label": "L", "value": "old"},
                              "allUsernames": [{"id": "u", "value": "old"}]})")
            << QByteArray(R"([{"id": "u", "value": "new"}])")
            << QByteArray(R"({"initialUsername": {"id": "u", "value": "new"},
                              "allUsernames": [{"id": "u", "value": "old"}]})");
        QTest::newRow("two absent ids with equal names match")
            << QByteArray(R"({"initialUsername": {"name": "login", "value": "old"}})")
            << QByteArray(R"([{"name": "login", "value": "new"}])")
            << QByteArray(R"({"initialUsername": {"name": "login", "value": "new"}})");
        QTest::newRow("two absent ids with nothing in common do not match")
            << QByteArray(R"({"initialUsername": {"name": "login", "value": "jane"},
                              "unclassifiedInputsData": [{"label": "Search", "value": ""}]})")
            << QByteArray(R"([{"label": "Search", "value": "q"}])")
            << QByteArray(R"({"initialUsername": {"name": "login", "value": "jane"},
                              "unclassifiedInputsData": [{"label": "Search", "value": "q"}]})");
        QTest::newRow("id-less password never becomes the initial username")
            << QByteArray(R"({"unclassifiedInputsData": [{"name": "pw", "type": "password", "value": ""}]})")
            << QByteArray(R"([{"name": "pw", "type": "password", "value": "s3cret"}])")
            << QByteArray(R"({"unclassifiedInputsData": [{"name": "pw", "type": "password", "value": "s3cret"}]})");
        QTest::newRow("id-less password does not replace an id-less username")
            << QByteArray(R"({"initialUsername": {"value": "jane"}})")
            << QByteArray(R"([{"type": "password", "value": "s3cret"}])")
            << QByteArray(R"({"initialUsername": {"value": "jane"}})");
        QTest::newRow("password with the username's id does not replace it")
            << QByteArray(R"({"initialUsername": {"id": "u", "value": "jane"}})")
            << QByteArray(R"([{"id": "u", "type": "password", "value": "s3cret"}])")
            << QByteArray(R"({"initialUsername": {"id": "u", "value": "jane"}})");
        QTest::newRow("other id matches an input by name") << QByteArray(R"({"initialUsername": {"id": "u"},
                              "unclassifiedInputsData": [{"id": "a", "value": ""}, {"id": "b", "name": "n"}]})")
                                                           << QByteArray(R"([{"id": "c", "name": "n", "value": "v"}])")
                                                           << QByteArray(R"({"initialUsername": {"id": "u"},
                              "unclassifiedInputsData": [{"id": "a", "value": ""}, {"id": "c", "name": "n", "value": "v"}]})");
        QTest::newRow("an earlier label match wins over a later id match")
            << QByteArray(R"({"initialUsername": {"id": "u"},
                              "unclassifiedInputsData": [{"label": "L", "value": "1"}, {"id": "f", "value": "2"}]})")
            << QByteArray(R"([{"id": "f", "label": "L", "value": "3"}])")
            << QByteArray(R"({"initialUsername": {"id": "u"},
                              "unclassifiedInputsData": [{"id": "f", "label": "L", "value": "3"}, {"id": "f", "value": "2"}]})");
        QTest::newRow("id-less field does not match an initial username with an id")
            << QByteArray(R"({"initialUsername": {"id": "u", "name": "n"}})")
            << QByteArray(R"([{"name": "n", "value": "v"}])")
            << QByteArray(R"({"initialUsername": {"id": "u", "name": "n"}})");
        QTest::newRow("fields apply in order")
            << QByteArray("{}") << QByteArray(R"([{"name": "u", "value": "a"}, {"name": "u", "value": "b"}])")
            << QByteArray(R"({"initialUsername": {"name": "u", "value": "b"}})");
    }
    void updateInputFields()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, submitted);
        QFETCH(QByteArray, expected);
        AutofillData data(object(stored));
        data.updateInputFields(fields(submitted));
        QCOMPARE(data.rawDictionary(), object(expected));
    }
};

QTEST_GUILESS_MAIN(TestAutofillRecords)
#include "TestAutofillRecords.moc"
