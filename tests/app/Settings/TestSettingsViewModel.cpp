#include <QSignalSpy>
#include <QTest>

#include "app/Settings/SettingsViewModel.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"

using namespace quillmar;
using platform::LoginItemStatus;
using Intent = AppSettings::DeviceUnlockUserIntent;
using Preference = AppSettings::MonitoredPreference;

class TestSettingsViewModel : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemorySettingsStore> m_group;
    std::shared_ptr<platform::MemorySettingsStore> m_standard;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<platform::MemoryLoginItem> m_loginItem;
    std::shared_ptr<platform::MemoryKeyboard> m_keyboard;
    std::unique_ptr<SettingsViewModel> m_model;
    QStringList m_banners;
    ObservationToken m_bannerObservation;
    QList<bool> m_biometricAsks;
    bool m_biometricAnswer = false;

private Q_SLOTS:
    void init()
    {
        m_group = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        m_standard = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard"));
        m_settings = std::make_shared<AppSettings>(m_group, m_standard);
        m_loginItem = std::make_shared<platform::MemoryLoginItem>();
        m_keyboard = std::make_shared<platform::MemoryKeyboard>();
        m_biometricAsks.clear();
        m_model = std::make_unique<SettingsViewModel>(
            m_settings, m_loginItem, m_keyboard, [this](bool enable) -> QCoro::Task<bool> {
                m_biometricAsks.append(enable);
                co_return m_biometricAnswer;
            });
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                m_banners.append(banner.title + QStringLiteral(" / ") + banner.detail);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_model.reset();
    }

    void startAtLoginFollowsTheStatus_data()
    {
        QTest::addColumn<LoginItemStatus>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("registered");
        QTest::addColumn<int>("unregistered");
        QTest::addColumn<int>("settingsOpened");
        QTest::addColumn<bool>("readsOn");
        QTest::newRow("not registered, on") << LoginItemStatus::notRegistered << true << 1 << 0 << 0 << true;
        QTest::newRow("not found, on") << LoginItemStatus::notFound << true << 1 << 0 << 0 << true;
        QTest::newRow("not registered, off") << LoginItemStatus::notRegistered << false << 0 << 0 << 0 << false;
        QTest::newRow("enabled, off") << LoginItemStatus::enabled << false << 0 << 1 << 0 << false;
        QTest::newRow("enabled, on") << LoginItemStatus::enabled << true << 0 << 0 << 0 << true;
        QTest::newRow("awaiting approval, on") << LoginItemStatus::requiresApproval << true << 0 << 0 << 1 << false;
        QTest::newRow("awaiting approval, off") << LoginItemStatus::requiresApproval << false << 0 << 0 << 1 << false;
    }

    void startAtLoginFollowsTheStatus()
    {
        QFETCH(LoginItemStatus, status);
        QFETCH(bool, enabled);
        m_loginItem->setStatus(status);
        QSignalSpy changed(m_model.get(), &SettingsViewModel::changed);
        m_model->setStartAtLogin(enabled);
        QTEST(m_loginItem->registerAttempts, "registered");
        QTEST(m_loginItem->unregisterAttempts, "unregistered");
        QTEST(m_loginItem->settingsOpened, "settingsOpened");
        QTEST(m_model->startAtLogin(), "readsOn");
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_banners.isEmpty());
    }

    void aFailedRegistrationShowsTheErrorAndReadsOff()
    {
        m_loginItem->failNext(QStringLiteral("Cannot write the autostart entry"));
        m_model->setStartAtLogin(true);
        QTRY_COMPARE(m_banners, QStringList { QStringLiteral("Error: / Cannot write the autostart entry") });
        QVERIFY(!m_model->startAtLogin());
    }

    void deviceUnlockAsksToListenOnlyForAnUnlockKey_data()
    {
        QTest::addColumn<Intent>("intent");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("requests");
        QTest::newRow("automatic") << Intent::none << false << 0;
        QTest::newRow("shift, not granted") << Intent::shift << false << 1;
        QTest::newRow("shift, granted") << Intent::shift << true << 0;
    }

    void deviceUnlockAsksToListenOnlyForAnUnlockKey()
    {
        QFETCH(Intent, intent);
        QFETCH(bool, granted);
        m_standard->setValue(SettingsKeys::deviceUnlockUserIntent, intent);
        m_keyboard->granted = granted;
        QSignalSpy announced(m_settings.get(), &AppSettings::preferencesChangedSubject);
        m_model->setDeviceUnlock(true);
        QVERIFY(m_group->value(SettingsKeys::deviceUnlock));
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.constFirst().constFirst().value<Preference>(), Preference::deviceUnlock);
        QTEST(m_keyboard->listenRequests, "requests");
        // Turning it off never asks.
        m_model->setDeviceUnlock(false);
        QVERIFY(!m_group->value(SettingsKeys::deviceUnlock));
        QTEST(m_keyboard->listenRequests, "requests");
    }

    void choosingAnUnlockKeyAsksToListenAutomaticDoesNot()
    {
        m_keyboard->granted = false;
        m_model->setDeviceUnlockUserIntent(Intent::shift);
        QCOMPARE(m_standard->value(SettingsKeys::deviceUnlockUserIntent), Intent::shift);
        QCOMPARE(m_keyboard->listenRequests, 1);
        m_model->setDeviceUnlockUserIntent(Intent::none);
        QCOMPARE(m_standard->value(SettingsKeys::deviceUnlockUserIntent), Intent::none);
        QCOMPARE(m_keyboard->listenRequests, 1);
    }

    void guardedSwitchesWriteOnceAndAnnounceWhatTheMonitorsHear()
    {
        QSignalSpy announced(m_settings.get(), &AppSettings::preferencesChangedSubject);
        QSignalSpy changed(m_model.get(), &SettingsViewModel::changed);
        m_model->setMfaEnabled(true);
        QVERIFY(m_group->value(SettingsKeys::mfaEnabled));
        QCOMPARE(announced.count(), 0);
        m_model->setLockOnWalkAway(true);
        QVERIFY(m_group->value(SettingsKeys::lockOnWalkAway));
        m_model->setAutolockAppInterval(AppSettings::AutolockAppInterval::never);
        QCOMPARE(m_group->value(SettingsKeys::autolockAppInterval), AppSettings::AutolockAppInterval::never);
        QCOMPARE(announced.count(), 2);
        QCOMPARE(announced.at(0).constFirst().value<Preference>(), Preference::lockOnWalkAway);
        QCOMPARE(announced.at(1).constFirst().value<Preference>(), Preference::autolockAppInterval);
        QCOMPARE(changed.count(), 3);
    }

    void biometricsFlipOnlyWhenTheCheckAgrees()
    {
        m_biometricAnswer = false;
        QVERIFY(!test::await(m_model->toggleBiometrics(true)));
        m_biometricAnswer = true;
        QVERIFY(test::await(m_model->toggleBiometrics(true)));
        QCOMPARE(m_biometricAsks, (QList<bool> { true, true }));
    }
};

QTEST_GUILESS_MAIN(TestSettingsViewModel)
#include "TestSettingsViewModel.moc"
