#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "app/Onboarding/ui/UninstallerAlert.h"
#include "app/Shell/QuillmarDaemonClient.h"
#include "app/Shell/ShellKeys.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserPrompt.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeQuillmard.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedLegacyCleanup.h"

using namespace quillmar;
using Outcome = platform::LegacyCleanup::Outcome;

namespace {

const QString Message = u"Quillmar 3 no longer requires to run background processes. Click \"Cleanup\" button below to "
                        "uninstall the previous version of Quillmar.\n\nThe previous version's items are deleted from "
                        "your keyring and its background service is stopped. No password is asked."_qs;

} // namespace

// The previous version's clean-up alert: its check against a daemon double on a private bus (or
// none), the alert opened by its owner, and the outcomes of a scripted clean-up.
class TestUninstallerAlert : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_bus;
    std::unique_ptr<test::FakeQuillmard> m_daemon;
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::unique_ptr<UserStore> m_users;
    std::shared_ptr<test::ScriptedLegacyCleanup> m_cleanup;
    std::unique_ptr<QWidget> m_host;
    int m_clients = 0;
    bool m_haveClient = true;

    UninstallerAlert* makeAlert()
    {
        UninstallerAlert::Services services;
        services.standardDefaults = m_defaults;
        services.userStore = m_users.get();
        services.makeClient = [this]() -> std::unique_ptr<QuillmarDaemonClient> {
            if (!m_haveClient) {
                return nullptr;
            }
            QDBusConnection bus
                = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("c%1").arg(++m_clients));
            return std::make_unique<QuillmarDaemonClient>(bus, std::make_shared<platform::DBusPeerIdentities>(bus),
                platform::IpcTrust(::getuid(), { QCoreApplication::applicationFilePath() }), u"ann"_qs, 2000);
        };
        services.makeCleanup = [cleanup = m_cleanup]() -> std::unique_ptr<platform::LegacyCleanup> {
            // Each run gets the scripted outcome.
            auto once = std::make_unique<test::ScriptedLegacyCleanup>();
            once->result = cleanup->result;
            ++cleanup->runs;
            return once;
        };
        return new UninstallerAlert(std::move(services), m_host.get());
    }

    void signIn()
    {
        m_users->addUser(User::make(
            u"ann@example.com"_qs, u"Ann"_qs, *UserId::fromString(u"6b29fc40-ca47-1067-b31d-00dd010662da"), {}));
    }
    bool flag(const platform::SettingKey<bool>& key) const { return m_defaults->value(key); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const std::optional<QString> failed = m_bus.start()) {
            QSKIP(qPrintable(*failed));
        }
    }

    void init()
    {
        LogStore::shared().clear();
        m_daemon = std::make_unique<test::FakeQuillmard>();
        m_defaults = std::make_shared<platform::MemorySettingsStore>(u"standard"_qs);
        m_users = std::make_unique<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_cleanup = std::make_shared<test::ScriptedLegacyCleanup>();
        m_host = std::make_unique<QWidget>();
        m_host->resize(500, 400);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        m_haveClient = true;
    }

    void cleanup()
    {
        m_host.reset();
        m_daemon->leave();
        m_daemon.reset();
    }

    void aDaemonStillThereIsWelcomedOnce()
    {
        QVERIFY(m_daemon->publish(m_bus.address()));
        signIn();
        UninstallerAlert* alert = makeAlert();
        test::await(alert->check());
        QVERIFY(alert->showAlert());
        QVERIFY(alert->alert()->isVisible());
        QCOMPARE(alert->alert()->text(), u"Welcome to Quillmar 3!"_qs);
        QCOMPARE(alert->alert()->windowTitle(), u"Welcome to Quillmar 3!"_qs);
        QCOMPARE(alert->alert()->informativeText(), Message);
        QVERIFY(QTest::qWaitForWindowExposed(alert->alert()));
        test::saveScreenshot(*m_host, u"cleanup-alert.png"_qs);
        QCOMPARE(alert->cleanupButton()->text(), u"Cleanup"_qs);
        QCOMPARE(alert->laterButton()->text(), u"Not Now"_qs);
        QVERIFY(!flag(UserPromptKeys::promptToUninstallOldApp));
        QVERIFY(!flag(ShellSettings::oldAppUninstalled));
        QTest::mouseClick(alert->laterButton(), Qt::LeftButton);
        QVERIFY(!alert->showAlert());
        QCOMPARE(m_cleanup->runs, 0);
        // The next start asks no more.
        UninstallerAlert* next = makeAlert();
        test::await(next->check());
        QVERIFY(!next->showAlert());
        QCOMPARE(m_daemon->calls.size(), 1);
    }

    void noDaemonMeansACleanInstallation_data()
    {
        QTest::addColumn<bool>("haveClient");
        QTest::newRow("no daemon") << true;
        QTest::newRow("no client") << false;
    }
    void noDaemonMeansACleanInstallation()
    {
        QFETCH(bool, haveClient);
        m_haveClient = haveClient;
        signIn();
        UninstallerAlert* alert = makeAlert();
        test::await(alert->check());
        QVERIFY(!alert->showAlert());
        QVERIFY(!alert->alert());
        QVERIFY(flag(ShellSettings::oldAppUninstalled));
        QVERIFY(!flag(UserPromptKeys::promptToUninstallOldApp));
    }

    void withoutAUserNothingIsAskedOrWritten()
    {
        QVERIFY(m_daemon->publish(m_bus.address()));
        m_defaults->setValue(ShellSettings::oldAppUninstalled, true);
        UninstallerAlert* alert = makeAlert();
        test::await(alert->check());
        QVERIFY(!alert->showAlert());
        QVERIFY(m_daemon->calls.isEmpty());
        QVERIFY(flag(ShellSettings::oldAppUninstalled));
        QVERIFY(flag(UserPromptKeys::promptToUninstallOldApp));
    }

    void theOwnerOpensItAsACleanup()
    {
        UninstallerAlert* alert = makeAlert();
        alert->setShowAlert(true);
        QVERIFY(alert->alert()->isVisible());
        QCOMPARE(alert->alert()->text(), u"Cleanup Previous Version"_qs);
        QCOMPARE(alert->alert()->windowTitle(), u"Cleanup Previous Version"_qs);
        QCOMPARE(alert->alert()->informativeText(), Message);
        QCOMPARE(alert->laterButton()->text(), u"Cancel"_qs);
        QTest::mouseClick(alert->laterButton(), Qt::LeftButton);
        QVERIFY(!alert->showAlert());
        QCOMPARE(m_cleanup->runs, 0);
    }

    void theCleanupsOutcomes_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("done") << int(Outcome::done);
        QTest::newRow("cancelled") << int(Outcome::userCancelled);
        QTest::newRow("error") << int(Outcome::error);
    }
    void theCleanupsOutcomes()
    {
        QFETCH(int, outcome);
        m_cleanup->result = { Outcome(outcome), u"The keychain is locked"_qs };
        int banners = 0;
        const ObservationToken observing = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [&banners](const Notification&) { ++banners; });
        UninstallerAlert* alert = makeAlert();
        alert->setShowAlert(true);
        QTest::mouseClick(alert->cleanupButton(), Qt::LeftButton);
        QCOMPARE(m_cleanup->runs, 1);
        QVERIFY(!alert->showAlert());
        const QStringList generic = test::logLines(u"Generic");
        QCOMPARE(flag(ShellSettings::oldAppUninstalled), Outcome(outcome) == Outcome::done);
        QCOMPARE(bool(alert->successAlert()), Outcome(outcome) == Outcome::done);
        switch (Outcome(outcome)) {
        case Outcome::done:
            QCOMPARE(alert->successAlert()->text(), u"Cleanup Completed!"_qs);
            QCOMPARE(alert->successAlert()->windowTitle(), u"Cleanup Completed!"_qs);
            QVERIFY(alert->successAlert()->isVisible());
            QCOMPARE(banners, 0);
            break;
        case Outcome::userCancelled:
            QCOMPARE(generic, QStringList { u"User cancelled"_qs });
            QCOMPARE(banners, 0);
            break;
        case Outcome::error:
            QTRY_COMPARE(banners, 1);
            // The error's text is the log's private part.
            QVERIFY(generic.contains(u"Failed to uninstall the old app: <private>"_qs));
            QVERIFY(!generic.contains(u"User cancelled"_qs));
            break;
        }
    }
};

QTEST_MAIN(TestUninstallerAlert)
#include "TestUninstallerAlert.moc"
