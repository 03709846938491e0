#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMUtils.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;

namespace {

QJsonObject usage(const QString& type, const QString& url = {})
{
    QJsonObject entry { { "type", type } };
    if (!url.isEmpty()) {
        entry.insert("url", url);
    }
    return entry;
}

} // namespace

class TestUtilities : public QObject {
    Q_OBJECT

    QTemporaryDir m_onlyStrings;

private Q_SLOTS:
    void initTestCase()
    {
        QFile strings(m_onlyStrings.filePath("strings.json"));
        QVERIFY(strings.open(QIODevice::WriteOnly));
        strings.write(R"({"usages": {"keys": {"credAndroid": {}}}, "remember_password_type": "overlay"})");
    }

    void missingFilesAreReadOnceAndReadAsEmpty()
    {
        QMUtils utils { ExtensionResources(m_onlyStrings.path()) };
        for (const char* name : { "constants", "timings", "colors" }) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("couldn't find %1\\.json$").arg(name)));
        }
        QCOMPARE(utils.resourceJSON(QMUtils::JSONFile::Colors), QJsonValue(QJsonObject()));
        // Loaded once: no further lines.
        QCOMPARE(utils.resourceJSON(QMUtils::JSONFile::Timings), QJsonValue(QJsonObject()));
        QCOMPARE(JSONValue::textValue(
                     JSONValue::member(utils.resourceJSON(QMUtils::JSONFile::Strings), "remember_password_type")),
            QStringLiteral("overlay"));
        QCOMPARE(QMUtils::fromRawValue("colors"), std::optional(QMUtils::JSONFile::Colors));
        QCOMPARE(QMUtils::fromRawValue("Colors"), std::nullopt);
    }

    void shippedFiles()
    {
        QMUtils utils;
        const auto at = [&](QMUtils::JSONFile file, QStringList path) {
            QJsonValue value = utils.resourceJSON(file);
            for (const QString& name : path) {
                value = JSONValue::member(value, name);
            }
            return value;
        };
        QCOMPARE(at(QMUtils::JSONFile::Timings, { "websocket", "intervals", "createConnection" }).toInteger(), 2000);
        QCOMPARE(at(QMUtils::JSONFile::Timings, { "buffers", "contentStartQueue" }).toInteger(), 250);
        QCOMPARE(at(QMUtils::JSONFile::Timings, { "intervals", "sendProcessPageAfterSubmit" }).toInteger(), 500);
        QCOMPARE(
            at(QMUtils::JSONFile::Constants, { "CredSharing", "PermissionLevel", "Owner" }).toInteger(), 2147483647);
        QCOMPARE(at(QMUtils::JSONFile::Strings, { "remember_password_type" }).toString(),
            QStringLiteral("remember-password"));
        QCOMPARE(at(QMUtils::JSONFile::Strings, { "usages", "keys" }).toObject().keys(),
            (QStringList { "credAndroid", "credWeb" }));
        QVERIFY(at(QMUtils::JSONFile::Colors, {}).isObject());
    }

    void lastPathComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << "a/b/File.ext"
                              << "File.ext";
        QTest::newRow("trailing slash") << "/src/Models/"
                                        << "Models";
        QTest::newRow("no slash") << "File.ext"
                                  << "File.ext";
        QTest::newRow("only a slash") << "/"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void lastPathComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(safari::lastPathComponent(path), expected);
    }

    void credentialRecords()
    {
        const QJsonObject data { { "credId", "c-1" }, { "userId", "u-1" }, { "url", "https://example.com" },
            { "urlWithPath", "https://example.com/login?next=1" }, { "usernames", QJsonArray { "ann" } },
            { "password", "Tr33-Lantern-Quiet" }, { "timestamp", 1700000000 } };
        const QJsonObject save = buildCredWebObject(CredWebObjectKind::save, data);
        QCOMPARE(save.value("type").toString(), QStringLiteral("credWeb"));
        QCOMPARE(save.value("usernames"), data.value("usernames"));
        QVERIFY(save.value("matchUsernames").isNull());
        QVERIFY(save.value("navigateUrl").isNull());
        QCOMPARE(save.size(), 9);

        const QJsonObject used = buildCredWebObject(CredWebObjectKind::used, data);
        QCOMPARE(used,
            (QJsonObject { { "credId", "c-1" }, { "userId", "u-1" }, { "timestamp", 1700000000 },
                { "application",
                    QJsonObject { { "type", "browser" }, { "name", "Safari" },
                        { "url", "https://example.com/login?next=1" } } } }));
        const QJsonObject empty = buildCredWebObject(CredWebObjectKind::used, QJsonValue());
        QVERIFY(empty.value("application").toObject().value("url").isNull());
    }

    void filterUsages_data()
    {
        QTest::addColumn<QString>("strings");
        QTest::addColumn<QJsonValue>("usages");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QJsonArray>("kept");
        QTest::addColumn<bool>("matched");

        const QJsonObject page = usage("credWeb", "https://example.com/login");
        const QJsonObject capitals = usage("credWeb", "https://EXAMPLE.com/login");
        const QJsonObject other = usage("credWeb", "https://other.example/");
        const QJsonObject android = usage("credAndroid");
        const QJsonObject unknown = usage("credDesktop");
        QTest::newRow("page match, others by kind")
            << "shipped" << QJsonValue(QJsonArray { other, page, android, unknown }) << "https://example.com/login"
            << QJsonArray { other, page, android } << true;
        QTest::newRow("letter case of the stored url")
            << "only-strings" << QJsonValue(QJsonArray { capitals }) << "https://example.com/login"
            << QJsonArray { capitals } << true;
        QTest::newRow("letter case of the page") << "only-strings" << QJsonValue(QJsonArray { page })
                                                 << "https://example.com/Login" << QJsonArray { page } << true;
        QTest::newRow("other web usage dropped without credWeb listed")
            << "only-strings" << QJsonValue(QJsonArray { other, android }) << "https://example.com/login"
            << QJsonArray { android } << false;
        QTest::newRow("empty") << "shipped" << QJsonValue(QJsonArray {}) << "https://example.com" << QJsonArray {}
                               << false;
        QTest::newRow("no list") << "shipped" << QJsonValue(QJsonObject { { "type", "credWeb" } })
                                 << "https://example.com" << QJsonArray {} << false;
    }
    void filterUsages()
    {
        QFETCH(QString, strings);
        QFETCH(QJsonValue, usages);
        QFETCH(QString, url);
        QFETCH(QJsonArray, kept);
        QFETCH(bool, matched);
        if (strings == u"only-strings") {
            for (const char* name : { "constants", "timings", "colors" }) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("couldn't find %1").arg(name)));
            }
        }
        QMUtils utils { strings == u"shipped" ? ExtensionResources() : ExtensionResources(m_onlyStrings.path()) };
        QCOMPARE(utils.filterUsages(usages, url), matched);
        QCOMPARE(usages, QJsonValue(kept));
    }

    // Asked for, the filter names its input in the debug log, as private: usages carry the page's
    // address. Not asked for, nothing is written.
    void filteringUsagesIsTracedOnlyWhenAsked()
    {
        QMUtils utils { ExtensionResources() };
        const QJsonValue usages(QJsonArray { usage("credWeb", "https://example.com/login") });
        QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.quillmarGo.Autofill.debug=true"));
        LogStore::shared().clear();
        QJsonValue filtered = usages;
        QVERIFY(utils.filterUsages(filtered, "https://example.com/login"));
        QCOMPARE(test::logLines(u"Autofill", LogLevel::Debug), QStringList { "Filtering usages2: <private>" });

        QLoggingCategory::setFilterRules(QString());
        LogStore::shared().clear();
        filtered = usages;
        QVERIFY(utils.filterUsages(filtered, "https://example.com/login"));
        QVERIFY(test::logLines(u"Autofill").isEmpty());
    }

    void jsonEntries()
    {
        LogStore::shared().clear();
        QCOMPARE(forEachJSONEntry(QJsonArray { 1, "a" }), (QStringList { "\"0\": 1", "\"1\": \"a\"" }));
        // The log names each member; what it holds stays private.
        QCOMPARE(test::logLines(u"Autofill"), (QStringList { "\"0\": <private>", "\"1\": <private>" }));
        QCOMPARE(forEachJSONEntry(QJsonObject { { "k", true } }), QStringList { "\"k\": true" });
        QCOMPARE(forEachJSONEntry(QJsonValue(3)), QStringList {});
    }

    void stateDump()
    {
        test::ManualClock clock;
        platform::MemorySafari safari;
        QMExtensionManager manager(safari, clock);
        manager.background()->lock("TAB-A", "https://example.com/");
        manager.background()->emulateLock.insert("TAB-A", true);
        LogStore::shared().clear();
        const QStringList lines = dumpExtensionState(*manager.background(), manager.tabManager());
        // As stored, each line still says what it lists; the values stay private.
        const QStringList logged = test::logLines(u"Autofill");
        QCOMPARE(logged.size(), lines.size());
        QVERIFY(logged.contains("41234123: key: tabId: TAB-A value: <private>"));
        QVERIFY(logged.contains("41234123: tabs: <private>"));
        for (const QString& line : lines) {
            QVERIFY2(line.startsWith(u"41234123: "), qPrintable(line));
        }
        QVERIFY(lines.contains("41234123: key: tabId: TAB-A value: [https://example.com/]"));
        QVERIFY(lines.contains("41234123: key: tabId: TAB-A value: true"));
        QVERIFY(lines.contains("41234123: tabs: []"));
    }
};

QTEST_GUILESS_MAIN(TestUtilities)
#include "TestUtilities.moc"
