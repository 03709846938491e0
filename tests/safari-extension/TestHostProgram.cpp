#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include "tests/support/FakeWebService.h"
#include "tests/support/FreePort.h"

namespace {

struct Run {
    int exitCode = -1;
    QList<QByteArray> lines;
};

Run runHost(const QStringList& arguments, const QByteArray& input = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(QUILLMAR_SAFARI_HOST), arguments);
    if (!host.waitForStarted()) {
        return {};
    }
    host.write(input);
    host.closeWriteChannel();
    host.waitForFinished(60'000);
    Run run { host.exitCode(), host.readAllStandardOutput().split('\n') };
    run.lines.removeAll(QByteArray());
    return run;
}

} // namespace

class TestHostProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exampleScriptPrintsItsEvents()
    {
        QTemporaryDir settings;
        const QString examples = QStringLiteral(QUILLMAR_SAFARI_EXAMPLES);
        const Run run = runHost({ "--settings-dir", settings.path(), examples + "/tabs.jsonl" });
        QCOMPARE(run.exitCode, 0);
        QFile expected(examples + "/tabs.events.jsonl");
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QList<QByteArray> wanted = expected.readAll().split('\n');
        wanted.removeAll(QByteArray());
        QCOMPARE(run.lines.size(), wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            QCOMPARE(QJsonDocument::fromJson(run.lines[i]), QJsonDocument::fromJson(wanted[i]));
        }
        for (const QByteArray& line : run.lines) {
            QVERIFY2(!line.contains("hunter2"), line.constData());
        }
    }

    void optionsOutliveARun()
    {
        QTemporaryDir settings;
        const Run first = runHost({ "--settings-dir", settings.path() },
            R"({"options": {"autoLogin": true, "twoFactorAuth": {"u-1": {"type": "none"}}}})"
            "\n");
        QCOMPARE(first.exitCode, 0);
        const Run second = runHost({ "--settings-dir", settings.path() }, "{\"options\": null}\n{\"bogus\": 1}\n");
        QCOMPARE(second.exitCode, 1);
        QCOMPARE(second.lines.size(), 2);
        const QJsonObject event = QJsonDocument::fromJson(second.lines[0]).object();
        QCOMPARE(event.value("event").toString(), QStringLiteral("options"));
        QCOMPARE(event.value("options").toObject(),
            (QJsonObject { { "autoLogin", true },
                { "twoFactorAuth", QJsonObject { { "u-1", QJsonObject { { "type", "none" } } } } } }));
        QCOMPARE(QJsonDocument::fromJson(second.lines[1]).object().value("event").toString(), QStringLiteral("error"));
    }

    void startsTheLinkWhenToldWhereTheApplicationIs()
    {
        QTemporaryDir settings;
        const QString closedPort = QString::number(test::freeLocalPort());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLMAR_SERVER_BASE_URL", "http://127.0.0.1:1");
        environment.insert("QUILLMAR_SERVER_TIMEOUT", "5");
        const Run run = runHost({ "--settings-dir", settings.path(), "--app-port", closedPort },
            "{\"window\": \"w1\"}\n{\"toolbar\": \"w1\"}\n", environment);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject connecting { { "command", "ws-initializing" }, { "data", "Connecting, Please Wait..." } };
        bool shown = false;
        for (const QByteArray& line : run.lines) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            shown = shown || (event.value("event") == "popup" && event.value("message") == connecting);
        }
        QVERIFY(shown);
    }

    // Linked to an application (and a web service that proves it) without a window, the script reaches
    // the application: a page's typing request is the application's to refuse, as it refuses a program
    // with no window to type into, and the page gets false.
    void withoutAWindowTheLinkStillReachesTheApplication()
    {
        QTemporaryDir settings;
        quillmar::test::FakeWebService web;
        web.on("POST", "/api/check-nonce", quillmar::test::FakeWebService::Response::envelope(0));
        QWebSocketServer application("application", QWebSocketServer::NonSecureMode);
        QVERIFY(application.listen(QHostAddress::LocalHost));
        QStringList commands;
        connect(&application, &QWebSocketServer::newConnection, this, [&] {
            QWebSocket* peer = application.nextPendingConnection();
            // Handed out to be owned: it goes with the server.
            peer->setParent(&application);
            connect(peer, &QWebSocket::textMessageReceived, peer, [&commands, peer](const QString& text) {
                const QString command = QJsonDocument::fromJson(text.toUtf8()).object().value("command").toString();
                commands.append(command);
                if (command == "lock-auth-request") {
                    peer->sendTextMessage(R"({"data": {"status": 0, "version": "9.0"}})");
                } else if (command == "type-in-window") {
                    peer->sendTextMessage(R"({"data": {"status": -110}})");
                }
            });
        });

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLMAR_SERVER_BASE_URL", web.baseUrl());
        environment.insert("QUILLMAR_SERVER_TIMEOUT", "5");
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(QUILLMAR_SAFARI_HOST),
            { "--settings-dir", settings.path(), "--app-port", QString::number(application.serverPort()) });
        QVERIFY(host.waitForStarted());
        host.write(
            R"({"window": "w1"})"
            "\n"
            R"({"toolbar": "w1"})"
            "\n"
            R"({"tab": "shop", "window": "w1", "url": "https://shop.example.com/login"})"
            "\n"
            R"({"wait": 3000})"
            "\n"
            R"({"send": "shop", "message": {"command": "content-loaded", "data": {"urlWithPath": "https://shop.example.com/login"}}, "messageID": "loaded"})"
            "\n"
            R"({"send": "shop", "message": {"command": "emulate-keyboard", "data": {"text": "ann"}}, "messageID": "type-text"})"
            "\n"
            R"({"wait": 3000})"
            "\n");
        host.closeWriteChannel();
        QSignalSpy finished(&host, &QProcess::finished);
        QVERIFY(finished.wait(60'000));
        QCOMPARE(host.exitCode(), 0);
        QCOMPARE(web.requestsTo("/api/check-nonce").size(), 1);
        QVERIFY2(commands.contains("type-in-window"), qPrintable(commands.join(u", ")));
        const QList<QByteArray> lines = host.readAllStandardOutput().split('\n');
        bool refused = false;
        for (const QByteArray& line : lines) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            refused = refused
                || (event.value("event") == "page-received" && event.value("messageID") == "type-text"
                    && event.value("message") == QJsonValue(false));
        }
        QVERIFY2(refused, lines.join('\n').constData());
    }
};

QTEST_GUILESS_MAIN(TestHostProgram)
#include "TestHostProgram.moc"
