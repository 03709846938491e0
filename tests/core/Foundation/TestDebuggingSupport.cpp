#include <QTest>

#include "base/LogStore.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;
using platform::MemorySettingsStore;

class TestDebuggingSupport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchesLiveInTheStandardSuite()
    {
        auto standard = std::make_shared<MemorySettingsStore>(QStringLiteral("standard"));
        auto group = std::make_shared<MemorySettingsStore>(QStringLiteral("group"));
        DebuggingSupport debugging(standard);
        QCOMPARE(debugging.useStagingEnv(), false);

        group->setRawValue(DebugSettigStorageKey::useStagingEnv.name.toString(), true);
        QCOMPARE(debugging.useStagingEnv(), false);

        standard->setRawValue(DebugSettigStorageKey::useStagingEnv.name.toString(), true);
        QCOMPARE(debugging.useStagingEnv(), true);

        standard->setValue(DebugSettigStorageKey::useStagingEnv, false);
        QCOMPARE(debugging.useStagingEnv(), false);
        QCOMPARE(standard->rawValue(QStringLiteral("useStagingEnv")), QVariant(false));

        // The binding writes the same key of the standard suite, never the group's.
        group->setRawValue(DebugSettigStorageKey::useStagingEnv.name.toString(), false);
        debugging.setUseStagingEnv(true);
        QCOMPARE(debugging.useStagingEnv(), true);
        QCOMPARE(standard->rawValue(QStringLiteral("useStagingEnv")), QVariant(true));
        QCOMPARE(group->rawValue(QStringLiteral("useStagingEnv")), QVariant(false));
    }

    void hooksWriteNothingEvenWithEverySwitchOn()
    {
        auto standard = std::make_shared<MemorySettingsStore>(QStringLiteral("standard"));
        for (const platform::SettingKey<bool>& key : { DebugSettigStorageKey::logNetworkRequest,
                 DebugSettigStorageKey::logNetworkResponse, DebugSettigStorageKey::logVaultObject,
                 DebugSettigStorageKey::logFobPacket, DebugSettigStorageKey::logWebSocket }) {
            standard->setValue(key, true);
        }
        DebuggingSupport debugging(standard);
        const QDateTime start = QDateTime::currentDateTimeUtc();
        const QByteArray body = R"({"password":"hunter2"})";
        const auto countBefore = LogStore::shared().entries(start).size();

        debugging.logNetworkRequest(QStringLiteral("/api/login"), body);
        debugging.logNetworkResponse(QStringLiteral("/api/login"), body);
        debugging.logWebSocket(QStringLiteral("Message get-vault-object"), QStringLiteral("secret"));
        debugging.logWebSocket(QStringLiteral("Message get-vault-object"), body);
        debugging.logFobPacket(body);

        QCOMPARE(LogStore::shared().entries(start).size(), countBefore);
        QCOMPARE(standard->keys().size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestDebuggingSupport)
#include "TestDebuggingSupport.moc"
