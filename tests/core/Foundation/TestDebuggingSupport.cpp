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

        group->setRawValue(DebugSettigStorageKey::useStagingEnv.toString(), true);
        QCOMPARE(debugging.useStagingEnv(), false);

        standard->setRawValue(DebugSettigStorageKey::useStagingEnv.toString(), true);
        QCOMPARE(debugging.useStagingEnv(), true);

        debugging.useStagingEnvBinding().setValue(false);
        QCOMPARE(standard->rawValue(QStringLiteral("useStagingEnv")), QVariant(false));
    }

    void hooksWriteNothingEvenWithEverySwitchOn()
    {
        auto standard = std::make_shared<MemorySettingsStore>(QStringLiteral("standard"));
        for (QStringView key : { DebugSettigStorageKey::logNetworkRequest, DebugSettigStorageKey::logNetworkResponse,
                 DebugSettigStorageKey::logVaultObject, DebugSettigStorageKey::logFobPacket,
                 DebugSettigStorageKey::logWebSocket }) {
            standard->setRawValue(key.toString(), true);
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
