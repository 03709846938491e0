#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Settings/SettingsSuites.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMStorage.h"

using namespace quillmar;
using namespace quillmar::safari;

class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartHasTheDefaults()
    {
        platform::MemorySettingsStore store(platform::SettingsSuites::SafariExtension.toString());
        QMStorage storage(store);
        QCOMPARE(storage.options(), QJsonValue(QMStorage::defaultOptions()));
        QCOMPARE(storage.options().toObject().size(), 18);
        QCOMPARE(storage.options().toObject().value("twoFactorAuth"),
            QJsonValue(QJsonObject { { "type", "pin" }, { "readonly", false } }));
        QVERIFY(!storage.isNativeAppInstalled);
        QVERIFY(store.keys().isEmpty());
    }

    void receivedOptionsOutliveTheProcess()
    {
        QTemporaryDir folder;
        const QString suite = platform::SettingsSuites::SafariExtension.toString();
        QJsonObject received = QMStorage::defaultOptions();
        received.insert("twoFactorAuth",
            QJsonObject { { "0b6f6c2e-4d1c-4f57-9e8e-3f2b2a1c9d10",
                QJsonObject { { "type", "none" }, { "readonly", false } } } });
        received.remove("autoLogout");
        {
            platform::FileSettingsStore store(suite, folder.path());
            QMStorage storage(store);
            storage.save(received);
            QCOMPARE(storage.options(), QJsonValue(received));
        }
        platform::FileSettingsStore reopened(suite, folder.path());
        QMStorage storage(reopened);
        QCOMPARE(storage.options(), QJsonValue(received));
        // A member the application left out stays out; readers get the lenient empty value.
        QVERIFY(!storage.options().toObject().contains("autoLogout"));
        QCOMPARE(JSONValue::boolValue(JSONValue::member(storage.options(), "autoLogout")), false);
    }

    void storedCopyThatIsNoObjectIsIgnored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "{\"generatePasswordDefaultLength\": ";
        QTest::newRow("a list") << "[1, 2]";
        QTest::newRow("a text") << "\"options\"";
        QTest::newRow("empty") << "";
    }
    void storedCopyThatIsNoObjectIsIgnored()
    {
        QFETCH(QString, stored);
        platform::MemorySettingsStore store(platform::SettingsSuites::SafariExtension.toString());
        store.setRawValue("options", stored);
        QMStorage storage(store);
        QCOMPARE(storage.options(), QJsonValue(QMStorage::defaultOptions()));
    }

    void optionsThatCannotBeWrittenRemoveTheCopy()
    {
        platform::MemorySettingsStore store(platform::SettingsSuites::SafariExtension.toString());
        QMStorage storage(store);
        storage.save(QJsonObject { { "autoLogin", true } });
        QVERIFY(store.contains("options"));
        storage.save(QJsonValue(QJsonValue::Undefined));
        QVERIFY(!store.contains("options"));
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "TestOptions.moc"
