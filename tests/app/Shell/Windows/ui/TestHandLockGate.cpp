#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "app/Composition/MainWindowServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/MainWindow/ui/MainBranchView.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/Proximity/AutolockMonitor.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/Windows/ui/MainWindowScene.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/KeyDevices/Fob.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordEditing/ui/PasswordProtectedView.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/ShellComposition.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

const SerialNumber GateFobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const EncryptionKey GateFobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const QDateTime GateStart(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const UserId GateAnnId = *UserId::fromString(u"5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d");

} // namespace

// The password gate in the main window as the program composes it, after Ctrl+L with Ann's fob on the
// desk: the fob is heard by the fob central on the simulated radio, and the gate's texts tell what
// opens the vault.
class TestHandLockGate : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ShellComposition> m_shell;
    test::ManualClock m_clock;
    // Answers the gate's sign-in: "right" is Ann's password.
    test::FakeWebService m_service;
    QPointer<MainWindow> m_window;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::unique_ptr<FobCentralManager> m_central;
    std::unique_ptr<test::SimulatedFob> m_simulated;
    std::shared_ptr<platform::MemoryBluetoothPeripheral> m_peripheral;
    std::shared_ptr<Fob> m_fob;

    MainBranchView* branch() const
    {
        return m_window ? qobject_cast<MainBranchView*>(m_window->contentView()->branch()) : nullptr;
    }

    // The gate's headline and reason line on screen; empty while the vault is open.
    QStringList gateTexts() const
    {
        MainBranchView* shown = branch();
        PasswordProtectedView* gate = shown ? shown->gate() : nullptr;
        if (!gate || !gate->isVisible()) {
            return {};
        }
        return { gate->findChild<QLabel*>(u"gateHeadline"_qs)->text(),
            gate->findChild<QLabel*>(u"gateReasonLabel"_qs)->text() };
    }

    // Time goes by a second at a time, the fob advertising once a second or silent.
    void pass(std::chrono::seconds time, bool advertising)
    {
        for (std::chrono::seconds elapsed = 0s; elapsed < time; elapsed += 1s) {
            if (advertising) {
                m_radio->advertise(m_peripheral, m_simulated->report(), -60);
            }
            QCoreApplication::processEvents();
            m_simulated->clock().advance(1s);
            m_clock.advance(1s);
        }
        QCoreApplication::processEvents();
    }

    void screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            m_window->grab().save(folder + u'/' + name);
        }
    }

private Q_SLOTS:
    // The ring the application draws round the focus, which must not stay on the gate.
    void initTestCase() { FocusRing::install(*qApp); }

    void init()
    {
        m_clock.setNow(GateStart);
        m_shell = std::make_unique<test::ShellComposition>();

        // Ann, signed in by password, with her fob; the fob central hears it on the simulated radio.
        KeyEnvironment keys;
        keys.clock = &m_clock;
        keys.notificationCenter = &NotificationCenter::defaultCenter();
        m_fob = std::make_shared<Fob>(
            u"Keys"_qs, GateAnnId, GateFobSerial, GateFobKey, 0.0, FirmwareVersion(731), std::nullopt, nullptr, keys);
        const auto ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, GateAnnId, { m_fob });
        m_shell->app->userStore().addUser(ann);
        ann->passwordConfirmed();
        m_radio = std::make_shared<platform::MemoryBluetoothRadio>();
        m_simulated
            = std::make_unique<test::SimulatedFob>(GateFobSerial, GateFobKey, 731, KeyMode::unlocking, GateStart);
        m_peripheral = m_radio->peripheral(QUuid::createUuid());
        m_peripheral->setGattTable(m_simulated->gattTable());
        m_central = std::make_unique<FobCentralManager>(m_radio, m_shell->container->resolve(ServiceKeys::userStore),
            nullptr, std::make_shared<LocalLockId>(std::make_shared<platform::MemoryKeychain>()), m_clock);

        m_shell->windows->setContentBuilder(WindowIds::main,
            MainWindowScene::contentBuilder({ *m_shell->appManager, *m_shell->tracker, *m_shell->app, *m_shell->updates,
                m_shell->urlOpener, *m_shell->windows, NotificationCenter::defaultCenter(), m_clock,
                m_shell->container->resolve(ServiceKeys::networkClient),
                m_shell->container->resolve(ServiceKeys::standardDefaults),
                [this] { return mainPasswordListServices(*m_shell->container); },
                [this] {
                    PasswordProtectedViewModel::Dependencies gate = passwordGateDependencies(*m_shell->container);
                    gate.networkClient = m_service.makeClient();
                    return gate;
                },
                [] { return ItemDetailPane::Services(); } }));
        m_service.on("POST", u"/api/login"_qs, [](const test::FakeWebService::Request& request) {
            if (request.json().value(u"password").toString() != u"right") {
                return test::FakeWebService::Response::envelope(-22);
            }
            return test::FakeWebService::Response::json(QJsonObject { { "status", 0 }, { "email", "ann@example.com" },
                { "name", "Ann" }, { "userId", GateAnnId.uuidString() }, { "loginId", GateAnnId.uuidString() } });
        });
        m_window = qobject_cast<MainWindow*>(m_shell->windows->openWindow(u"main"_qs, {}));
        QVERIFY(m_window);
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->resize(960, 800);
    }

    void cleanup()
    {
        if (m_window) {
            delete m_window.data();
        }
        m_central.reset();
        m_shell.reset();
        m_fob.reset();
    }

    void afterCtrlLTheGateSaysTheVaultWasLockedByHandUntilTheFobLeaves()
    {
        const QStringList lockedByHand { u"Vault locked by hand"_qs,
            u"Enter your password to unlock, or take your Quillmar out of range and bring it back"_qs };
        const QStringList fobAway { u"Searching Quillmar..."_qs,
            u"Password is required while your Quillmar is out of range"_qs };
        pass(3s, true);
        QVERIFY(m_fob->authenticated());
        QTRY_VERIFY(branch() && branch()->splitView());

        QTest::keyClick(m_window, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(gateTexts(), lockedByHand);
        // The fob goes on advertising on the desk: present, and the gate still says why it opens nothing.
        pass(10s, true);
        QVERIFY(m_fob->inRange());
        QCOMPARE(gateTexts(), lockedByHand);
        screenshot(u"gate-locked-by-hand.png"_qs);

        // Taken away: once out of range the gate searches for it, as after any other lock.
        pass(30s, false);
        QVERIFY(!m_fob->inRange());
        QTRY_COMPARE(gateTexts(), fobAway);
        screenshot(u"gate-fob-away.png"_qs);

        // Back: the vault opens by the fob.
        pass(1s, true);
        QTRY_VERIFY(branch() && branch()->splitView());
        QCOMPARE(gateTexts(), QStringList());
    }

    // Unlocking by password hands the keyboard to the vault, whichever lock brought the gate: the focus
    // leaves the gate, what is typed next reaches no field of it, Return sends no second sign-in, and
    // the next gate starts empty.
    void unlockingByPasswordLeavesNothingInTheGate_data()
    {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("hand-lock gate") << true;
        QTest::newRow("auto-lock gate") << false;
    }
    void unlockingByPasswordLeavesNothingInTheGate()
    {
        QFETCH(bool, byHand);
        LogStore::shared().clear();
        std::unique_ptr<AutolockMonitor> autolock;
        if (!byHand) {
            autolock = std::make_unique<AutolockMonitor>(m_shell->container->resolve(ServiceKeys::userStore),
                m_shell->container->resolve(ServiceKeys::appSettings), NotificationCenter::defaultCenter(), m_clock);
        }
        pass(3s, true);
        QTRY_VERIFY(branch() && branch()->splitView());
        if (byHand) {
            QTest::keyClick(m_window, Qt::Key_L, Qt::ControlModifier);
        } else {
            // The fob leaves the desk; a minute after it is gone the vault locks.
            pass(100s, false);
        }
        PasswordProtectedView* gate = branch()->gate();
        auto* field = gate->findChild<PasswordField*>(u"gatePasswordField"_qs);
        QTRY_VERIFY(gate->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), field);

        // Typed where the focus is, as the keyboard does.
        QTest::keyClicks(QApplication::focusWidget(), u"right"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(branch()->splitView() && branch()->splitView()->isVisible());
        QVERIFY(test::drained(m_window, 3));
        QCOMPARE(test::requestsMade(u"/api/login"), 1);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(
            focus && branch()->splitView()->isAncestorOf(focus), focus ? focus->metaObject()->className() : "no focus");
        QVERIFY(!gate->isAncestorOf(FocusRing::ringedWidget()));
        screenshot(byHand ? u"unlocked-from-hand-lock.png"_qs : u"unlocked-from-auto-lock.png"_qs);

        QTest::keyClicks(QApplication::focusWidget(), u"xyz"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(test::drained(m_window, 3));
        QCOMPARE(test::requestsMade(u"/api/login"), 1);
        QCOMPARE(field->text(), QString());

        // Locked again: the field is empty, and the right password opens the vault at once.
        QTest::keyClick(m_window, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(gate->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QString());
        QTest::keyClicks(QApplication::focusWidget(), u"right"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(branch()->splitView() && branch()->splitView()->isVisible());
        QVERIFY(!gate->findChild<QLabel*>(u"invalidPasswordLabel"_qs)->isVisible());
    }
};

QTEST_MAIN(TestHandLockGate)
#include "TestHandLockGate.moc"
