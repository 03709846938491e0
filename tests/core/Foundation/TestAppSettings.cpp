#include <QSignalSpy>
#include <QTest>

#include <QThread>

#include "core/Foundation/AppSettings.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/ServiceKeys.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;
using platform::MemorySettingsStore;
using MP = AppSettings::MonitoredPreference;

class TestAppSettings : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySettingsStore> m_group;
    std::shared_ptr<MemorySettingsStore> m_standard;
    std::unique_ptr<AppSettings> m_settings;

private Q_SLOTS:
    void init()
    {
        m_group = std::make_shared<MemorySettingsStore>(QStringLiteral("group.com.Quillmar.CredProvider"));
        m_standard = std::make_shared<MemorySettingsStore>(QStringLiteral("standard"));
        m_settings = std::make_unique<AppSettings>(m_group, m_standard);
    }

    void freshInstallReadsDefaults()
    {
        const AppSettings& s = *m_settings;
        QCOMPARE(s.useBiometric(), false);
        QCOMPARE(s.requirePasswordInterval(), AppSettings::RequirePasswordInterval::oneWeek);
        QCOMPARE(s.autolockOnExitInterval(), AppSettings::AutolockOnExitInterval::immediately);
        QCOMPARE(s.autolockAppInterval(), AppSettings::AutolockAppInterval::oneMinute);
        QCOMPARE(s.autofillAddress(), false);
        QCOMPARE(s.loadWebsiteIcon(), true);
        QCOMPARE(s.deviceUnlock(), false);
        QCOMPARE(s.mfaEnabled(), false);
        QCOMPARE(s.lockOnWalkAway(), false);
        QCOMPARE(s.lockOnWalkAwayInterval(), AppSettings::LockOnWalkAwayTimeout::oneMinute);
        QCOMPARE(s.deviceUnlockUserIntent(), AppSettings::DeviceUnlockUserIntent::none);
        QCOMPARE(s.keyRange(), AppSettings::KeyRange::near);
        QCOMPARE(s.RSSIThreshold(), -12.0);
        QVERIFY(m_group->keys().isEmpty());
        QVERIFY(m_standard->keys().isEmpty());
    }

    // What another process or an older version left in the suites.
    void readsStoredRawValues_data()
    {
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("expected");
        QTest::newRow("7 is no password interval")
            << true << "requirePasswordInterval" << QVariant(7) << QByteArray("requirePasswordInterval") << 2;
        QTest::newRow("-1 is never for auto-lock")
            << true << "autolockAppInterval" << QVariant(-1) << QByteArray("autolockAppInterval") << -1;
        QTest::newRow("-1 is no exit interval")
            << true << "autolockOnExitInterval" << QVariant(-1) << QByteArray("autolockOnExitInterval") << 0;
        QTest::newRow("mfa under its capitalised key")
            << true << "MFAEnabled" << QVariant(true) << QByteArray("mfaEnabled") << 1;
        QTest::newRow("walk-away timeout key")
            << true << "lockOnWalkAwayTimeout" << QVariant(300) << QByteArray("lockOnWalkAwayInterval") << 300;
        QTest::newRow("text under a Boolean")
            << true << "loadWebsiteIcon" << QVariant(QStringLiteral("no")) << QByteArray("loadWebsiteIcon") << 1;
        QTest::newRow("key range far") << false << "keyRange" << QVariant(2) << QByteArray("keyRange") << 2;
        QTest::newRow("key range in the wrong suite")
            << true << "keyRange" << QVariant(0) << QByteArray("keyRange") << 1;
        QTest::newRow("intent in the wrong suite")
            << true << "deviceUnlockUserIntent" << QVariant(3) << QByteArray("deviceUnlockUserIntent") << 0;
        QTest::newRow("device unlock in the standard suite")
            << false << "deviceUnlock" << QVariant(true) << QByteArray("deviceUnlock") << 0;
    }
    void readsStoredRawValues()
    {
        QFETCH(bool, inGroup);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, property);
        QFETCH(int, expected);
        (inGroup ? m_group : m_standard)->setRawValue(key, stored);
        const QVariant value = m_settings->property(property.constData());
        QVERIFY(value.isValid());
        QCOMPARE(value.toInt(), expected);
    }

    void writesUnderTheirKeysAndSuites()
    {
        m_settings->setMfaEnabled(true);
        m_settings->setLockOnWalkAwayInterval(AppSettings::LockOnWalkAwayTimeout::fiveMinutes);
        m_settings->setAutolockAppInterval(AppSettings::AutolockAppInterval::never);
        m_settings->setKeyRange(AppSettings::KeyRange::far);
        m_settings->setDeviceUnlockUserIntent(AppSettings::DeviceUnlockUserIntent::option);

        QCOMPARE(m_group->rawValue(QStringLiteral("MFAEnabled")), QVariant(true));
        QCOMPARE(m_group->rawValue(QStringLiteral("lockOnWalkAwayTimeout")).toInt(), 300);
        QCOMPARE(m_group->rawValue(QStringLiteral("autolockAppInterval")).toInt(), -1);
        QCOMPARE(m_standard->rawValue(QStringLiteral("keyRange")).toInt(), 2);
        QCOMPARE(m_standard->rawValue(QStringLiteral("deviceUnlockUserIntent")).toInt(), 4);
        QCOMPARE(m_group->keys().size(), 3);
        QCOMPARE(m_standard->keys().size(), 2);
        QCOMPARE(m_settings->RSSIThreshold(), -18.0);
    }

    void announcesMonitoredWritesOnly()
    {
        QSignalSpy spy(m_settings.get(), &AppSettings::preferencesChangedSubject);
        QList<bool> seenOnAnnouncement;
        connect(m_settings.get(), &AppSettings::preferencesChangedSubject, this, [&](MP preference) {
            if (preference == MP::lockOnWalkAway) {
                seenOnAnnouncement.append(m_settings->lockOnWalkAway());
            }
        });

        m_settings->setDeviceUnlock(false); // unchanged value: still announced
        m_settings->setLockOnWalkAway(true);
        m_settings->setAutolockAppInterval(AppSettings::AutolockAppInterval::twoMinutes);
        m_settings->setKeyRange(AppSettings::KeyRange::close);
        m_settings->setUseBiometric(true);
        m_settings->setLockOnWalkAwayInterval(AppSettings::LockOnWalkAwayTimeout::thirtySeconds);
        m_settings->autolockAppIntervalBinding().setValue(AppSettings::AutolockAppInterval::fiveMinutes);
        m_settings->setProperty("deviceUnlock", true);

        QCOMPARE(spy.size(), 4);
        const QList<MP> expected { MP::deviceUnlock, MP::lockOnWalkAway, MP::autolockAppInterval, MP::deviceUnlock };
        for (int i = 0; i < spy.size(); ++i) {
            QCOMPARE(spy.at(i).at(0).value<MP>(), expected.at(i));
        }
        // Subscribers re-read the setting and already see the new value.
        QCOMPARE(seenOnAnnouncement, QList<bool> { true });
        QCOMPARE(m_settings->autolockAppInterval(), AppSettings::AutolockAppInterval::fiveMinutes);
    }

    void announcesOnTheWritingThread()
    {
        QThread* deliveredOn = nullptr;
        connect(
            m_settings.get(), &AppSettings::preferencesChangedSubject, this,
            [&](MP) { deliveredOn = QThread::currentThread(); }, Qt::DirectConnection);
        std::unique_ptr<QThread> writer(QThread::create([this] { m_settings->setDeviceUnlock(true); }));
        writer->start();
        QVERIFY(writer->wait(5000));
        QCOMPARE(deliveredOn, writer.get());
        QVERIFY(m_settings->deviceUnlock());
    }

    void propertySignalsFollowTheSuites()
    {
        QSignalSpy useBiometric(m_settings.get(), &AppSettings::useBiometricChanged);
        QSignalSpy keyRange(m_settings.get(), &AppSettings::keyRangeChanged);

        m_settings->useBiometricBinding().setValue(true);
        // Another process rewrites the group suite; a stray "keyRange" there is not the setting.
        m_group->simulateExternalContents(
            { { QStringLiteral("useBiometric"), false }, { QStringLiteral("keyRange"), 2 } });
        m_standard->setRawValue(QStringLiteral("keyRange"), 0);

        QCOMPARE(useBiometric.size(), 2);
        QCOMPARE(keyRange.size(), 1);
        QCOMPARE(m_settings->keyRange(), AppSettings::KeyRange::close);
    }

    void resetAllRestoresOnlyTheBiometricSettings()
    {
        QSignalSpy spy(m_settings.get(), &AppSettings::preferencesChangedSubject);
        m_settings->setUseBiometric(true);
        m_settings->setRequirePasswordInterval(AppSettings::RequirePasswordInterval::never);
        m_settings->setAutofillAddress(true);
        m_settings->setKeyRange(AppSettings::KeyRange::far);
        m_settings->setMfaEnabled(true);

        m_settings->resetAll();

        QCOMPARE(m_settings->useBiometric(), false);
        QCOMPARE(m_settings->requirePasswordInterval(), AppSettings::RequirePasswordInterval::oneWeek);
        QCOMPARE(m_settings->autofillAddress(), true);
        QCOMPARE(m_settings->keyRange(), AppSettings::KeyRange::far);
        QCOMPARE(m_settings->mfaEnabled(), true);
        QCOMPARE(spy.size(), 0);
    }

    void withoutAGroupSuiteEverythingUsesTheStandardSuite()
    {
        AppSettings settings(nullptr, m_standard);
        settings.setDeviceUnlock(true);
        settings.setKeyRange(AppSettings::KeyRange::close);
        QCOMPARE(m_standard->rawValue(QStringLiteral("deviceUnlock")), QVariant(true));
        QVERIFY(settings.deviceUnlock());
        QVERIFY(m_group->keys().isEmpty());
    }

    void sharedInstanceSitsOnTheRegisteredSuites()
    {
        auto& container = ServiceContainer::shared();
        const auto group = container.resolve(ServiceKeys::userDefaults);
        const auto standard = container.resolve(ServiceKeys::standardDefaults);
        QVERIFY(group && standard);
        QCOMPARE(group->suiteName(), QStringLiteral("com.quillmar.quillmarGoTests"));

        const auto shared = AppSettings::shared();
        QCOMPARE(AppSettings::shared(), shared);
        shared->setDeviceUnlock(true);
        shared->setKeyRange(AppSettings::KeyRange::close);
        QCOMPARE(group->rawValue(QStringLiteral("deviceUnlock")), QVariant(true));
        QCOMPARE(standard->rawValue(QStringLiteral("keyRange")).toInt(), 0);

        standard->setRawValue(QStringLiteral("useStagingEnv"), true);
        QVERIFY(DebuggingSupport::shared()->useStagingEnv());
    }

    void enumerationValues()
    {
        // 2^63 exactly, not the largest finite double.
        QCOMPARE(AppSettings::timeInterval(AppSettings::RequirePasswordInterval::never), std::ldexp(1.0, 63));
        QCOMPARE(AppSettings::timeInterval(AppSettings::RequirePasswordInterval::oneMonth), 2592000.0);
        QCOMPARE(AppSettings::description(AppSettings::LockOnWalkAwayTimeout::oneMinute), QStringLiteral("1 Minute"));
        QCOMPARE(AppSettings::description(AppSettings::AutolockAppInterval::oneMinute), QStringLiteral("1 minute"));
        QCOMPARE(
            AppSettings::allCases<AppSettings::AutolockAppInterval>().back(), AppSettings::AutolockAppInterval::never);
        QCOMPARE(AppSettings::rawValue(MP::lockOnWalkAway), QStringLiteral("lockOnWalkAway"));
        QCOMPARE(AppSettings::monitoredPreference(u"deviceUnlock"), std::optional<MP>(MP::deviceUnlock));
        QVERIFY(!AppSettings::monitoredPreference(u"keyRange"));
        QVERIFY(!AppSettings::fromRawValue<AppSettings::KeyRange>(3));
    }

    void keyRangeCodesAsItsBareInteger()
    {
        QCOMPARE(json::encode(AppSettings::KeyRange::far), QJsonValue(2));
        QCOMPARE(json::decode<AppSettings::KeyRange>(QJsonValue(0)), AppSettings::KeyRange::close);
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<AppSettings::KeyRange>(QJsonValue(5)));
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<AppSettings::KeyRange>(QJsonValue(QStringLiteral("1"))));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "TestAppSettings.moc"
