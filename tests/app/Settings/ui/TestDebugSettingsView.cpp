#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/Settings/DebugSettingsViewModel.h"
#include "app/Settings/ui/DebugSettingsView.h"
#include "app/Settings/ui/MacSettingsView.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/ShellStyle.h"
#include "core/Account/User.h"
#include "core/Account/UserPrompt.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "platform/Settings/SettingsStore.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;

namespace {

const UserId DebugAnn = *UserId::fromString(u"6b29fc40-ca47-1067-b31d-00dd010662da");
const SerialNumber Serial = *SerialNumber::fromString(u"00:11:22:33:44:55"_qs);

using Arm = void (DebugSettingsViewModel::*)();

} // namespace

Q_DECLARE_METATYPE(Arm)

// The developer settings over the application's stores (test context): the form, the confirmation
// cycle with the sessions started after a confirmed reset, and what each reset changes.
class TestDebugSettingsView : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    test::ShellDoubles m_doubles;
    std::unique_ptr<AppManager> m_appManager;
    std::unique_ptr<DebugSettingsView> m_view;

    DebugSettingsViewModel* model() const { return m_view->viewModel(); }
    platform::SettingsStore& defaults() { return *m_container->resolve(ServiceKeys::standardDefaults); }
    UserStore& store() { return *m_container->resolve(ServiceKeys::userStore); }
    QString row(const char* name) const { return m_view->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    void addUserWithFob()
    {
        KeyEnvironment keys;
        keys.localLockId = m_container->resolve(ServiceKeys::localLockId);
        auto fob = std::make_shared<Fob>(u"Fob"_qs, DebugAnn, Serial, EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0,
            FirmwareVersion(1), std::nullopt, nullptr, keys);
        store().addUser(User::make(u"ann@example.com"_qs, u"Ann"_qs, DebugAnn, { fob }));
    }

    void answerDialog(const char* button)
    {
        QVERIFY(m_view->confirmationDialog());
        QVERIFY(m_view->confirmationDialog()->isVisible());
        QTest::mouseClick(
            m_view->confirmationDialog()->findChild<QAbstractButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QVERIFY(!model()->showConfirmationDialog());
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_doubles = test::ShellDoubles();
        m_doubles.installAll(*m_container);
        m_container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                return std::make_shared<ScriptedVaultSessionManager>();
            });
        // No icon service here: the icon cache's alert shows all the same.
        m_container->override(ServiceKeys::faviconLoader, [] { return std::shared_ptr<FaviconLoader>(); });
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
        m_view = std::make_unique<DebugSettingsView>(
            new DebugSettingsViewModel(debugSettingsServices(*m_container)), *m_appManager);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        m_view.reset();
        m_appManager.reset();
        m_container.reset();
    }

    void theFormHasItsSectionsAndRows()
    {
        QStringList headers;
        QStringList footers;
        for (QMSection* section : m_view->findChildren<QMSection*>()) {
            headers.append(qobject_cast<QLabel*>(section->header())->text());
            if (auto* footer = qobject_cast<QLabel*>(section->footer())) {
                footers.append(footer->text());
            }
        }
        QCOMPARE(headers,
            (QStringList { u"User Prompt"_qs, u"Logging"_qs, u"Danger zone"_qs, u"Migration"_qs, u"Reset"_qs }));
        QCOMPARE(footers,
            (QStringList {
                u"Force redo migration from the old app. this action removes all users and reset local lock Id."_qs,
                u"Logout all users, reset all prompts and clear all cached data."_qs }));
        QStringList switches;
        for (QCheckBox* box : m_view->findChildren<QCheckBox*>()) {
            switches.append(box->text());
        }
        QCOMPARE(switches,
            (QStringList {
                u"Log Network Request"_qs, u"Log Network Response"_qs, u"Log Fob Packet"_qs, u"Log WebSocket"_qs }));
        // A switch writes its setting at once.
        m_view->findChild<QCheckBox*>(u"logFobPacket"_qs)->setChecked(true);
        QVERIFY(defaults().value(DebugSettigStorageKey::logFobPacket));

        QCOMPARE(row("serialNumberCount"), u"No item"_qs);
        m_container->resolve(ServiceKeys::serialNumberStore)->saveSerialNumber(Serial, DebugAnn);
        m_view->refreshRows();
        QCOMPARE(row("serialNumberCount"), u"1 items"_qs);
        QCOMPARE(DebugSettingsViewModel::countText(7), u"7 items"_qs);
        const QString lockId = row("localLockId");
        QCOMPARE(lockId, m_container->resolve(ServiceKeys::localLockId)->value()->uuidString());
        QCOMPARE(lockId, lockId.toLower());
        QVERIFY(!lockId.isEmpty());
    }

    void eachResetAsksItsQuestion_data()
    {
        QTest::addColumn<Arm>("arm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::newRow("prompts") << &DebugSettingsViewModel::confirmResetUserPrompts
                                 << u"Are you sure you want to reset all user prompts?"_qs << u"Reset"_qs;
        QTest::newRow("lock id") << &DebugSettingsViewModel::confirmResetLocalLockId
                                 << u"Are you sure you want to reset Local Lock id?"_qs << u"Reset"_qs;
        QTest::newRow("serials") << &DebugSettingsViewModel::confirmDeleteSerialNumbers
                                 << u"Are you sure you want to delete all cached serial numbers?"_qs << u"Delete"_qs;
        QTest::newRow("cached") << &DebugSettingsViewModel::confirmDeleteCachedKeyData
                                << u"Are you sure you want to delete all cached key data?"_qs << u"Delete"_qs;
        QTest::newRow("migration") << &DebugSettingsViewModel::confirmRedoMigration
                                   << u"Are you sure you want to redo migration from the old app?"_qs
                                   << u"Redo Migration"_qs;
        QTest::newRow("all") << &DebugSettingsViewModel::confirmResetAll
                             << u"Are you sure you want to reset all settings and clear all cached data?"_qs
                             << u"Reset"_qs;
    }
    void eachResetAsksItsQuestion()
    {
        QFETCH(Arm, arm);
        QFETCH(QString, message);
        QFETCH(QString, label);
        (model()->*arm)();
        QVERIFY(model()->showConfirmationDialog());
        QCOMPARE(m_view->confirmationDialog()->text(), message);
        auto* confirm = m_view->confirmationDialog()->findChild<QAbstractButton*>(u"confirm"_qs);
        QCOMPARE(confirm->text(), label);
        // Each confirmed reset throws data away: a filled red button, its label readable on it.
        const QImage drawn = confirm->grab().toImage();
        QVERIFY(test::nearColour(test::commonColour(drawn, drawn.rect()), colorOf(ColorName::buttonDestructiveFill)));
        QVERIFY(test::drawnContrast(drawn, drawn.rect()) >= 4.5);
    }

    void confirmingRunsTheLastArmedResetThenStartsTheSessions()
    {
        addUserWithFob();
        m_container->resolve(ServiceKeys::serialNumberStore)->saveSerialNumber(Serial, DebugAnn);
        const std::optional<LockId> lockId = m_container->resolve(ServiceKeys::localLockId)->value();

        // Cancelled: nothing changes, no session starts.
        QTest::mouseClick(m_view->findChild<QPushButton*>(u"deleteSerialNumbers"_qs), Qt::LeftButton);
        answerDialog("cancel");
        QCOMPARE(m_container->resolve(ServiceKeys::serialNumberStore)->count(), 1);
        QVERIFY(!m_doubles.made->contains(ServiceKeys::fobCentralManager.name.toString()));

        // Two armed, one confirmed: only the second runs.
        model()->confirmDeleteSerialNumbers();
        model()->confirmResetLocalLockId();
        answerDialog("confirm");
        QCOMPARE(m_container->resolve(ServiceKeys::serialNumberStore)->count(), 1);
        const std::optional<LockId> newLockId = m_container->resolve(ServiceKeys::localLockId)->value();
        QVERIFY(newLockId && newLockId != lockId);
        QCOMPARE(row("localLockId"), newLockId->uuidString());
        QVERIFY(m_doubles.made->contains(ServiceKeys::fobCentralManager.name.toString()));
    }

    void resetAllKeepsTheStagingSwitch()
    {
        addUserWithFob();
        for (const auto& key : { DebugSettigStorageKey::logNetworkRequest, DebugSettigStorageKey::logNetworkResponse,
                 DebugSettigStorageKey::logVaultObject, DebugSettigStorageKey::logFobPacket,
                 DebugSettigStorageKey::logWebSocket, DebugSettigStorageKey::useStagingEnv }) {
            defaults().setValue(key, true);
        }
        for (const auto& key : { UserPromptKeys::promptToUseBiometrics, UserPromptKeys::promptToSetupAutofill,
                 UserPromptKeys::promptToUninstallOldApp }) {
            defaults().setValue(key, false);
        }
        defaults().setValue(ShellSettings::migrated, true);
        m_container->resolve(ServiceKeys::serialNumberStore)->saveSerialNumber(Serial, DebugAnn);
        model()->confirmResetAll();
        answerDialog("confirm");
        QVERIFY(!defaults().value(DebugSettigStorageKey::logNetworkRequest));
        QVERIFY(!defaults().value(DebugSettigStorageKey::logVaultObject));
        QVERIFY(!defaults().value(DebugSettigStorageKey::logWebSocket));
        QVERIFY(defaults().value(DebugSettigStorageKey::useStagingEnv));
        QVERIFY(defaults().value(UserPromptKeys::promptToUseBiometrics));
        QVERIFY(defaults().value(UserPromptKeys::promptToSetupAutofill));
        QVERIFY(defaults().value(UserPromptKeys::promptToUninstallOldApp));
        QVERIFY(!store().hasAnyUser());
        QCOMPARE(m_container->resolve(ServiceKeys::serialNumberStore)->count(), 0);
        QVERIFY(!defaults().value(ShellSettings::migrated));
    }

    void redoingTheMigrationLogsEveryoneOutAndArmsIt()
    {
        addUserWithFob();
        defaults().setValue(ShellSettings::migrated, true);
        model()->confirmRedoMigration();
        answerDialog("confirm");
        QVERIFY(!store().hasAnyUser());
        // The next splash runs the migration again: nobody known and not migrated.
        MigrationAssistant next(migrationAssistantServices(*m_container));
        QVERIFY(!next.migrated());
    }

    void immediateResetsShowTheirAlert()
    {
        QTest::mouseClick(m_view->findChild<QPushButton*>(u"invalidateVaultSessions"_qs), Qt::LeftButton);
        QVERIFY(model()->isAlertShown());
        QCOMPARE(m_view->alert()->text(), u"Vault session invalidated"_qs);
        m_view->alert()->accept();
        QVERIFY(!model()->isAlertShown());
        QTest::mouseClick(m_view->findChild<QPushButton*>(u"deleteWebsiteIconCache"_qs), Qt::LeftButton);
        QCOMPARE(m_view->alert()->text(), u"Website icon cache is deleted"_qs);
        QVERIFY(!model()->showConfirmationDialog());
    }

    // In the settings window, as the application draws it (its style and dark palette), every link of
    // the tab reads against what is drawn behind it: the most common colour of its place in the window,
    // against its most contrasting pixel.
    void theLinksReadInTheSettingsWindow()
    {
        QApplication::setStyle(new ShellStyle);
        NotificationCenter center;
        test::ManualClock clock;
        MacSettingsView window(new QWidget, new QWidget, center, clock);
        window.setPalette(darkPalette());
        QWidget* tab = m_view.get();
        window.addDebugTab(m_view.release());
        window.tabs()->setCurrentIndex(window.tabs()->count() - 1);
        window.resize(700, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage drawn = window.grab().toImage();
        QStringList unreadable;
        int links = 0;
        // Every button of the tab is a link.
        for (QPushButton* link : tab->findChildren<QPushButton*>()) {
            if (!link->isVisible() || !link->isEnabled() || link->text().isEmpty()) {
                continue;
            }
            ++links;
            const double best = test::drawnContrast(drawn, QRect(link->mapTo(&window, QPoint(0, 0)), link->size()));
            if (best < MinimumTextContrast) {
                unreadable.append(QStringLiteral("%1: %2").arg(link->text()).arg(best));
            }
        }
        QApplication::setStyle(u"Fusion"_qs);
        QVERIFY(links > 0);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u", "_qs)));
    }
};

QTEST_MAIN(TestDebugSettingsView)
#include "TestDebugSettingsView.moc"
