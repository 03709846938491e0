#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"

using namespace quillmar::safari;

namespace {

// A tab that keeps what it is sent.
class AdapterRecordingTab : public QMTabInterface {
public:
    explicit AdapterRecordingTab(QString id = QStringLiteral("TAB-1"))
        : m_id(std::move(id))
    {
    }
    QString tabId() const override { return m_id; }
    void send(const std::optional<QJsonValue>& message) override { sent.append(message.value_or(QJsonValue())); }

    QList<QJsonValue> sent;

private:
    QString m_id;
};

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject envelope(const QJsonValue& message, const QString& messageID)
{
    return { { "actualMessage", *JSONValue::prettyText(message) }, { "messageID", messageID } };
}

QString messageIDOf(const QJsonValue& envelope)
{
    return envelope.toObject().value("messageID").toString();
}

} // namespace

class TestMessageAdapter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unwrapsRequests_data()
    {
        QTest::addColumn<QJsonObject>("userInfo");
        QTest::addColumn<QJsonValue>("expected");

        const QJsonObject request = object(R"({"command": "get-vault-object", "data": [1]})");
        QTest::newRow("request without id") << envelope(request, "") << QJsonValue(request);
        QTest::newRow("request with an id of the page's") << envelope(request, "PAGE-7") << QJsonValue(request);
        QTest::newRow("no command, no id: handed on unchanged")
            << envelope(QJsonObject { { "x", 1 } }, "") << QJsonValue(QJsonObject { { "x", 1 } });
        QTest::newRow("no command, with an id: the default")
            << envelope(QJsonObject { { "x", 1 } }, "PAGE-7") << QJsonValue(object(R"({"command": "ignore"})"));
        QTest::newRow("text that is no JSON, no id: null")
            << QJsonObject { { "actualMessage", "{nope" }, { "messageID", "" } } << QJsonValue(QJsonValue::Null);
        QTest::newRow("no actualMessage, with an id: the default")
            << QJsonObject { { "messageID", "PAGE-7" } } << QJsonValue(object(R"({"command": "ignore"})"));
        QTest::newRow("a list with an id: the default") << QJsonObject { { "actualMessage", "[1]" },
            { "messageID", "PAGE-7" } } << QJsonValue(object(R"({"command": "ignore"})"));
    }
    void unwrapsRequests()
    {
        QFETCH(QJsonObject, userInfo);
        QFETCH(QJsonValue, expected);
        QMMessageAdapter adapter(object(R"({"command": "ignore"})"));
        QCOMPARE(adapter.handlePageMessage(userInfo), expected);
    }

    void replyReachesItsCallbackOnce()
    {
        QMMessageAdapter adapter(object(R"({"command": "ignore"})"));
        AdapterRecordingTab tab;
        QList<QJsonValue> first;
        QList<QJsonValue> second;
        adapter.sendToPage(object(R"({"command": "ask"})"), tab,
            [&](const std::optional<QJsonValue>& reply) { first.append(reply.value_or(QJsonValue())); });
        adapter.sendToPage(object(R"({"command": "ask"})"), tab,
            [&](const std::optional<QJsonValue>& reply) { second.append(reply.value_or(QJsonValue())); });
        QCOMPARE(tab.sent.size(), 2);
        const QString id1 = messageIDOf(tab.sent[0]);
        const QString id2 = messageIDOf(tab.sent[1]);
        const QRegularExpression upperUuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
        QVERIFY(upperUuid.match(id1).hasMatch());
        QVERIFY(upperUuid.match(id2).hasMatch());
        QVERIFY(id1 != id2);
        QCOMPARE(JSONValue::parse(tab.sent[0].toObject().value("actualMessage").toString()),
            QJsonValue(object(R"({"command": "ask"})")));

        const QJsonObject answer = object(R"({"command": "answer", "n": 2})");
        QCOMPARE(adapter.handlePageMessage(envelope(answer, id2)), QJsonValue(object(R"({"command": "ignore"})")));
        QCOMPARE(second, (QList<QJsonValue> { answer }));
        QVERIFY(first.isEmpty());
        QCOMPARE(adapter.pendingCallbacks(), 1);

        // Delivered again, the reply has no callback left: handed on as a request since it has a command.
        QCOMPARE(adapter.handlePageMessage(envelope(answer, id2)), QJsonValue(answer));
        QCOMPARE(second.size(), 1);
        // Without a command the repeat becomes the default message.
        adapter.handlePageMessage(envelope(QJsonObject { { "ok", true } }, id1));
        QCOMPARE(first, (QList<QJsonValue> { QJsonObject { { "ok", true } } }));
        QCOMPARE(adapter.handlePageMessage(envelope(QJsonObject { { "ok", true } }, id1)),
            QJsonValue(object(R"({"command": "ignore"})")));
    }

    void responseCallbacks_data()
    {
        QTest::addColumn<QString>("messageID");
        QTest::addColumn<std::optional<QJsonValue>>("reply");
        QTest::addColumn<QJsonArray>("expected");

        QTest::newRow("reply") << "PAGE-1" << std::optional<QJsonValue>(QJsonObject { { "a", "b" } })
                               << QJsonArray { envelope(QJsonObject { { "a", "b" } }, "PAGE-1") };
        QTest::newRow("no value") << "PAGE-1" << std::optional<QJsonValue>()
                                  << QJsonArray { QJsonObject {
                                         { "actualMessage", "{}" }, { "messageID", "PAGE-1" } } };
        QTest::newRow("undefined value") << "PAGE-1" << std::optional<QJsonValue>(QJsonValue(QJsonValue::Undefined))
                                         << QJsonArray { QJsonObject {
                                                { "actualMessage", "{}" }, { "messageID", "PAGE-1" } } };
        QTest::newRow("no id: nothing sent")
            << "" << std::optional<QJsonValue>(QJsonObject { { "a", "b" } }) << QJsonArray {};
    }
    void responseCallbacks()
    {
        QFETCH(QString, messageID);
        QFETCH(std::optional<QJsonValue>, reply);
        QFETCH(QJsonArray, expected);
        QMMessageAdapter adapter(object(R"({"command": "ignore"})"));
        auto tab = std::make_shared<AdapterRecordingTab>();
        adapter.makeResponseCallback(tab, messageID)(reply);
        QJsonArray sent;
        for (const QJsonValue& value : tab->sent) {
            sent.append(value);
        }
        QCOMPARE(sent, expected);
    }

    void forgettingATabDropsOnlyItsCallbacks()
    {
        QMMessageAdapter adapter(object(R"({"command": "ignore"})"));
        AdapterRecordingTab closing(QStringLiteral("TAB-A"));
        AdapterRecordingTab open(QStringLiteral("TAB-B"));
        bool called = false;
        adapter.sendToPage(QJsonObject {}, closing, [&](const std::optional<QJsonValue>&) { called = true; });
        adapter.sendToPage(QJsonObject {}, open, [&](const std::optional<QJsonValue>&) { called = true; });
        adapter.forgetTab(QStringLiteral("TAB-A"));
        QCOMPARE(adapter.pendingCallbacks(), 1);
        adapter.handlePageMessage(envelope(QJsonObject {}, messageIDOf(closing.sent[0])));
        QVERIFY(!called);
        adapter.handlePageMessage(envelope(QJsonObject {}, messageIDOf(open.sent[0])));
        QVERIFY(called);
    }
};

QTEST_GUILESS_MAIN(TestMessageAdapter)
#include "TestMessageAdapter.moc"
