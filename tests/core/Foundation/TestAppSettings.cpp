#include <functional>

#include <QSignalSpy>
#include <QTest>

#include <QThread>

#include "core/Foundation/AppSettings.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;
using platform::MemorySettingsStore;
using MP = AppSettings::MonitoredPreference;

namespace {

// Reads one setting from the suite that holds it, as an integer.
using SettingRead = std::function<int(const AppSettings&)>;

template <typename T> SettingRead groupRead(const platform::SettingKey<T>& key)
{
    return [key](const AppSettings& settings) { return static_cast<int>(settings.groupStore()->value(key)); };
}

template <typename T> SettingRead standardRead(const platform::SettingKey<T>& key)
{
    return [key](const AppSettings& settings) { return static_cast<int>(settings.standardStore()->value(key)); };
}

} // namespace

Q_DECLARE_METATYPE(SettingRead)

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
        const platform::SettingsStore& group = *m_settings->groupStore();
        const platform::SettingsStore& standard = *m_settings->standardStore();
        QCOMPARE(group.value(SettingsKeys::useBiometric), false);
        QCOMPARE(group.value(SettingsKeys::requirePasswordInterval), AppSettings::RequirePasswordInterval::oneWeek);
        QCOMPARE(group.value(SettingsKeys::autolockOnExitInterval), AppSettings::AutolockOnExitInterval::immediately);
        QCOMPARE(group.value(SettingsKeys::autolockAppInterval), AppSettings::AutolockAppInterval::oneMinute);
        QCOMPARE(group.value(SettingsKeys::autofillAddress), false);
        QCOMPARE(group.value(SettingsKeys::loadWebsiteIcon), true);
        QCOMPARE(group.value(SettingsKeys::deviceUnlock), false);
        QCOMPARE(group.value(SettingsKeys::mfaEnabled), false);
        QCOMPARE(group.value(SettingsKeys::lockOnWalkAway), false);
        QCOMPARE(group.value(SettingsKeys::lockOnWalkAwayInterval), AppSettings::LockOnWalkAwayTimeout::oneMinute);
        QCOMPARE(standard.value(SettingsKeys::deviceUnlockUserIntent), AppSettings::DeviceUnlockUserIntent::none);
        QCOMPARE(standard.value(SettingsKeys::keyRange), AppSettings::KeyRange::near);
        QCOMPARE(m_settings->RSSIThreshold(), -12.0);
        QVERIFY(m_group->keys().isEmpty());
        QVERIFY(m_standard->keys().isEmpty());
    }

    // What another process or an older version left in the suites.
    void readsStoredRawValues_data()
    {
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<SettingRead>("read");
        QTest::addColumn<int>("expected");
        QTest::newRow("7 is no password interval") << true << "requirePasswordInterval" << QVariant(7)
                                                   << groupRead(SettingsKeys::requirePasswordInterval) << 2;
        QTest::newRow("-1 is never for auto-lock")
            << true << "autolockAppInterval" << QVariant(-1) << groupRead(SettingsKeys::autolockAppInterval) << -1;
        QTest::newRow("-1 is no exit interval")
            << true << "autolockOnExitInterval" << QVariant(-1) << groupRead(SettingsKeys::autolockOnExitInterval) << 0;
        QTest::newRow("mfa under its capitalised key")
            << true << "MFAEnabled" << QVariant(true) << groupRead(SettingsKeys::mfaEnabled) << 1;
        QTest::newRow("walk-away timeout key") << true << "lockOnWalkAwayTimeout" << QVariant(300)
                                               << groupRead(SettingsKeys::lockOnWalkAwayInterval) << 300;
        QTest::newRow("text under a Boolean") << true << "loadWebsiteIcon" << QVariant(QStringLiteral("no"))
                                              << groupRead(SettingsKeys::loadWebsiteIcon) << 1;
        QTest::newRow("key range far") << false << "keyRange" << QVariant(2) << standardRead(SettingsKeys::keyRange)
                                       << 2;
        QTest::newRow("key range in the wrong suite")
            << true << "keyRange" << QVariant(0) << standardRead(SettingsKeys::keyRange) << 1;
        QTest::newRow("intent in the wrong suite") << true << "deviceUnlockUserIntent" << QVariant(3)
                                                   << standardRead(SettingsKeys::deviceUnlockUserIntent) << 0;
        QTest::newRow("device unlock in the standard suite")
            << false << "deviceUnlock" << QVariant(true) << groupRead(SettingsKeys::deviceUnlock) << 0;
    }
    void readsStoredRawValues()
    {
        QFETCH(bool, inGroup);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(SettingRead, read);
        QFETCH(int, expected);
        (inGroup ? m_group : m_standard)->setRawValue(key, stored);
        QCOMPARE(read(*m_settings), expected);
    }

    void writesUnderTheirKeysAndSuites()
    {
        m_group->setValue(SettingsKeys::mfaEnabled, true);
        m_group->setValue(SettingsKeys::lockOnWalkAwayInterval, AppSettings::LockOnWalkAwayTimeout::fiveMinutes);
        m_settings->setAutolockAppInterval(AppSettings::AutolockAppInterval::never);
        m_standard->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::far);
        m_standard->setValue(SettingsKeys::deviceUnlockUserIntent, AppSettings::DeviceUnlockUserIntent::option);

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
                seenOnAnnouncement.append(m_group->value(SettingsKeys::lockOnWalkAway));
            }
        });

        m_settings->setDeviceUnlock(false); // unchanged value: still announced
        m_settings->setLockOnWalkAway(true);
        m_settings->setAutolockAppInterval(AppSettings::AutolockAppInterval::twoMinutes);
        m_standard->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::close);
        m_group->setValue(SettingsKeys::useBiometric, true);
        m_group->setValue(SettingsKeys::lockOnWalkAwayInterval, AppSettings::LockOnWalkAwayTimeout::thirtySeconds);
        // A monitored setting written straight to its suite is not announced.
        m_group->setValue(SettingsKeys::autolockAppInterval, AppSettings::AutolockAppInterval::fiveMinutes);
        m_settings->setDeviceUnlock(true);

        QCOMPARE(spy.size(), 4);
        const QList<MP> expected { MP::deviceUnlock, MP::lockOnWalkAway, MP::autolockAppInterval, MP::deviceUnlock };
        for (int i = 0; i < spy.size(); ++i) {
            QCOMPARE(spy.at(i).at(0).value<MP>(), expected.at(i));
        }
        // Subscribers re-read the setting and already see the new value.
        QCOMPARE(seenOnAnnouncement, QList<bool> { true });
        QCOMPARE(m_group->value(SettingsKeys::autolockAppInterval), AppSettings::AutolockAppInterval::fiveMinutes);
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
        QVERIFY(m_group->value(SettingsKeys::deviceUnlock));
    }

    void observersFollowTheSuites()
    {
        QList<bool> useBiometric;
        QList<AppSettings::KeyRange> keyRange;
        connectSetting(*m_settings->groupStore(), SettingsKeys::useBiometric, this,
            [&useBiometric](bool value) { useBiometric.append(value); });
        connectSetting(*m_settings->standardStore(), SettingsKeys::keyRange, this,
            [&keyRange](AppSettings::KeyRange value) { keyRange.append(value); });

        m_group->setValue(SettingsKeys::useBiometric, true);
        // Another process rewrites the group suite; a stray "keyRange" there is not the setting.
        m_group->simulateExternalContents(
            { { QStringLiteral("useBiometric"), false }, { QStringLiteral("keyRange"), 2 } });
        m_standard->setRawValue(QStringLiteral("keyRange"), 0);

        QCOMPARE(useBiometric, (QList<bool> { true, false }));
        QCOMPARE(keyRange, QList<AppSettings::KeyRange> { AppSettings::KeyRange::close });
        QCOMPARE(m_settings->RSSIThreshold(), -6.0);
    }

    void resetAllRestoresOnlyTheBiometricSettings()
    {
        QSignalSpy spy(m_settings.get(), &AppSettings::preferencesChangedSubject);
        m_group->setValue(SettingsKeys::useBiometric, true);
        m_group->setValue(SettingsKeys::requirePasswordInterval, AppSettings::RequirePasswordInterval::never);
        m_group->setValue(SettingsKeys::autofillAddress, true);
        m_standard->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::far);
        m_group->setValue(SettingsKeys::mfaEnabled, true);

        m_settings->resetAll();

        QCOMPARE(m_group->value(SettingsKeys::useBiometric), false);
        QCOMPARE(m_group->value(SettingsKeys::requirePasswordInterval), AppSettings::RequirePasswordInterval::oneWeek);
        QCOMPARE(m_group->value(SettingsKeys::autofillAddress), true);
        QCOMPARE(m_standard->value(SettingsKeys::keyRange), AppSettings::KeyRange::far);
        QCOMPARE(m_group->value(SettingsKeys::mfaEnabled), true);
        QCOMPARE(spy.size(), 0);
    }

    void withoutAGroupSuiteEverythingUsesTheStandardSuite()
    {
        AppSettings settings(nullptr, m_standard);
        QCOMPARE(settings.groupStore(), std::shared_ptr<platform::SettingsStore>(m_standard));
        settings.setDeviceUnlock(true);
        settings.standardStore()->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::close);
        settings.resetAll();
        QCOMPARE(m_standard->rawValue(QStringLiteral("deviceUnlock")), QVariant(true));
        QCOMPARE(m_standard->rawValue(QStringLiteral("useBiometric")), QVariant(false));
        QVERIFY(settings.groupStore()->value(SettingsKeys::deviceUnlock));
        QCOMPARE(settings.RSSIThreshold(), -6.0);
        QVERIFY(m_group->keys().isEmpty());
    }

    void enumerationValues()
    {
        // 2^63 exactly, not the largest finite double.
        QCOMPARE(AppSettings::timeInterval(AppSettings::RequirePasswordInterval::never), std::ldexp(1.0, 63));
        QCOMPARE(AppSettings::timeInterval(AppSettings::RequirePasswordInterval::oneMonth), 2592000.0);
        QCOMPARE(enumText(AppSettings::LockOnWalkAwayTimeout::oneMinute), QStringLiteral("1 Minute"));
        QCOMPARE(enumText(AppSettings::AutolockAppInterval::oneMinute), QStringLiteral("1 minute"));
        QCOMPARE(allCases<AppSettings::AutolockAppInterval>().back(), AppSettings::AutolockAppInterval::never);
        QCOMPARE(rawValue(MP::lockOnWalkAway).toString(), QStringLiteral("lockOnWalkAway"));
        // A monitored preference's raw value is the key of the setting it announces.
        QCOMPARE(rawValue(MP::autolockAppInterval), SettingsKeys::autolockAppInterval.name);
        QCOMPARE(rawValue(MP::deviceUnlock), SettingsKeys::deviceUnlock.name);
        QCOMPARE(rawValue(MP::lockOnWalkAway), SettingsKeys::lockOnWalkAway.name);
        QCOMPARE(enumFromRawValue<MP>(QStringView(u"deviceUnlock")), std::optional<MP>(MP::deviceUnlock));
        QVERIFY(!enumFromRawValue<MP>(QStringView(u"keyRange")));
        QVERIFY(!enumFromRawValue<AppSettings::KeyRange>(3));
    }

    void keyRangeCodesAsItsBareInteger()
    {
        QCOMPARE(json::encode(AppSettings::KeyRange::far), QJsonValue(2));
        QCOMPARE(json::decode<AppSettings::KeyRange>(QJsonValue(0)), AppSettings::KeyRange::close);
        try {
            json::decode<AppSettings::KeyRange>(QJsonValue(5));
            QFAIL("5 is no key range");
        } catch (const DecodingError& error) {
            QCOMPARE(error.debugDescription(), u"Cannot initialize KeyRange from invalid Int value 5"_qs);
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<AppSettings::KeyRange>(QJsonValue(QStringLiteral("1"))));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "TestAppSettings.moc"
