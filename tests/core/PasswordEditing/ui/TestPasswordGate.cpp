#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/PasswordEditing/ui/PasswordProtectedView.h"
#include "core/PasswordEditing/ui/PasswordProtectedViewModifier.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::FakeWebService;
using Response = FakeWebService::Response;
using State = User::AuthenticationState;

namespace {

const QString AnnId = u"11111111-1111-4111-8111-111111111111"_qs;
const QString BobId = u"22222222-2222-4222-8222-222222222222"_qs;

// Ann (one key, away) behind the gate, Bob beside her; content counts how often it was built.
struct GateScreen {
    test::ManualClock clock;
    NotificationCenter center;
    std::shared_ptr<platform::MemorySettingsStore> group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::MemoryBiometrics> reader = std::make_shared<platform::MemoryBiometrics>();
    std::shared_ptr<platform::ManualSleepLockEvents> events = std::make_shared<platform::ManualSleepLockEvents>();
    FakeWebService service;
    std::shared_ptr<UserStore> store
        = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    std::shared_ptr<test::ScriptedKey> annKey;
    std::shared_ptr<test::ScriptedKey> bobKey;
    std::shared_ptr<User> ann;
    std::shared_ptr<User> bob;
    int contentBuilt = 0;
    std::unique_ptr<PasswordProtectedViewModifier> gate;

    GateScreen()
    {
        UserEnvironment environment;
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        KeyEnvironment keys;
        keys.clock = &clock;
        keys.notificationCenter = &center;
        annKey = test::ScriptedKey::make(u"Ann's key"_qs, *UserId::fromString(AnnId), u"0A:1B:2C:3D:4E:01"_qs, keys);
        bobKey = test::ScriptedKey::make(u"Bob's key"_qs, *UserId::fromString(BobId), u"0A:1B:2C:3D:4E:02"_qs, keys);
        ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, *UserId::fromString(AnnId), { annKey }, environment);
        bob = User::make(u"bob@example.com"_qs, u"Bob"_qs, *UserId::fromString(BobId), { bobKey }, environment);
        store->setUsers({ ann, bob });
        PasswordProtectedViewModel::Dependencies d;
        d.userStore = store;
        d.networkClient = service.makeClient();
        d.sleepMonitor = std::make_shared<SleepMonitor>(events);
        d.settings = group;
        d.makeBiometricAuth
            = [r = reader] { return std::make_shared<BiometricAuth>([r] { return r->makeContext(); }); };
        d.makeBiometricContext = [r = reader] { return r->makeContext(); };
        d.clock = &clock;
        gate = std::make_unique<PasswordProtectedViewModifier>(
            ann, d,
            [this] {
                ++contentBuilt;
                auto* content = new QLabel(u"vault"_qs);
                content->setObjectName(u"vaultContent"_qs);
                return content;
            },
            center);
        gate->resize(520, 420);
        // As the application's windows draw it.
        gate->setPalette(darkPalette());
    }

    template <typename T> T* find(const QString& name) const { return gate->findChild<T*>(name); }
    QString text(const QString& name) const { return find<QLabel>(name)->text(); }
    ContinuousInputButtonState buttonState() const
    {
        return find<ContinuousInputFieldContainer>(u"gateInputContainer"_qs)->state();
    }
    void type(const QString& text) { QTest::keyClicks(find<PasswordField>(u"gatePasswordField"_qs), text); }

    // Saved for a look at the screen when QUILLMAR_SCREENSHOT_DIR names a folder.
    void screenshot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            gate->grab().save(dir + u"/gate-"_qs + name + u".png"_qs);
        }
    }
};

} // namespace

class TestPasswordGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theContentExistsOnlyWhileTheUserIsAuthenticated()
    {
        GateScreen s;
        s.gate->show();
        QCOMPARE(s.contentBuilt, 0);
        QVERIFY(!s.gate->content());
        QVERIFY(s.gate->gate()->isVisible());

        s.ann->passwordConfirmed();
        QCOMPARE(s.contentBuilt, 1);
        QVERIFY(s.gate->content()->isVisible());
        QVERIFY(!s.gate->gate()->isVisible());

        // Locking the screen destroys the content; a new unlock builds it anew.
        const QPointer<QWidget> content = s.gate->content();
        s.events->simulate(platform::SessionEvent::lockScreenShown);
        QTRY_VERIFY(!content);
        QVERIFY(s.gate->gate()->isVisible());
        QVERIFY(!s.find<QLabel>(u"vaultContent"_qs));
        s.ann->passwordConfirmed();
        QCOMPARE(s.contentBuilt, 2);
    }

    void theScreenSaysWhyAndFollowsTheField()
    {
        GateScreen s;
        s.gate->show();
        QCOMPARE(s.text(u"gateHeadline"_qs), u"Searching Quillmar..."_qs);
        QCOMPARE(s.text(u"passwordForLabel"_qs), u"Password for ann@example.com"_qs);
        QCOMPARE(s.text(u"gateReasonLabel"_qs), u"Password is required while your Quillmar is out of range"_qs);
        QCOMPARE(s.buttonState(), ContinuousInputButtonState::disabled);
        QVERIFY(!s.find<QToolButton>(u"biometricButton"_qs)->isVisible());
        s.screenshot(u"idle"_qs);

        s.type(u"wrong"_qs);
        QCOMPARE(s.gate->viewModel().password(), u"wrong"_qs);
        QCOMPARE(s.buttonState(), ContinuousInputButtonState::enabled);

        // "Invalid Password" keeps its room: nothing below it moves when it shows.
        auto* invalid = s.find<QLabel>(u"invalidPasswordLabel"_qs);
        const QPoint reasonAt = s.find<QLabel>(u"gateReasonLabel"_qs)->mapTo(s.gate.get(), QPoint());
        QVERIFY(!invalid->isVisible());
        s.service.on("POST", "/api/login", Response::raw(200, R"({"status":-22})").delayedBy(300));
        QTest::keyClick(s.find<PasswordField>(u"gatePasswordField"_qs), Qt::Key_Return);
        QTRY_COMPARE(s.buttonState(), ContinuousInputButtonState::loading);
        s.screenshot(u"loading"_qs);
        QTRY_VERIFY(invalid->isVisible());
        QCOMPARE(s.find<QLabel>(u"gateReasonLabel"_qs)->mapTo(s.gate.get(), QPoint()), reasonAt);
        QCOMPARE(s.find<PasswordField>(u"gatePasswordField"_qs)->text(), u"wrong"_qs);
        QCOMPARE(s.buttonState(), ContinuousInputButtonState::enabled);
        s.screenshot(u"invalid"_qs);
    }

    void aKeyOfTheUserComingIntoRangeOpensTheGate()
    {
        GateScreen s;
        s.gate->show();
        s.bobKey->setAuthenticated(true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!s.gate->content());

        s.annKey->setAuthenticated(true);
        QTRY_VERIFY(s.gate->content());
        QCOMPARE(s.ann->authenticationState(), State::authenticatedByKey);
    }

    void theBiometricButtonAppearsForAManuallyLockedUser()
    {
        GateScreen s;
        s.group->setValue(SettingsKeys::useBiometric, true);
        s.reader->setAvailable();
        s.ann->setManuallyLocked(true);
        s.gate->show();
        s.clock.advance(200ms);
        auto* button = s.find<QToolButton>(u"biometricButton"_qs);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->accessibleName(), u"Use Touch ID"_qs);
        QCOMPARE(s.text(u"gateHeadline"_qs), u"Touch ID or password to continue"_qs);
        QVERIFY(s.reader->requests().isEmpty());
        s.screenshot(u"biometric"_qs);
    }

    void theBiometricButtonFollowsTheSwitchWhileTheGateShows()
    {
        GateScreen s;
        s.reader->setAvailable();
        s.ann->setManuallyLocked(true);
        s.gate->show();
        s.clock.advance(200ms);
        auto* button = s.find<QToolButton>(u"biometricButton"_qs);
        QCoreApplication::processEvents();
        QVERIFY(!button->isVisible());

        s.group->setValue(SettingsKeys::useBiometric, true);
        QTRY_VERIFY(button->isVisible());
        s.group->setValue(SettingsKeys::useBiometric, false);
        QTRY_VERIFY(!button->isVisible());
    }

    void everyControlHasAnAccessibleName()
    {
        GateScreen s;
        s.gate->show();
        QCOMPARE(s.find<PasswordField>(u"gatePasswordField"_qs)->accessibleName(), u"Password"_qs);
        QCOMPARE(s.find<ContinuousInputFieldContainer>(u"gateInputContainer"_qs)->continueButton()->accessibleName(),
            u"Unlock"_qs);
    }
};

QTEST_MAIN(TestPasswordGate)
#include "TestPasswordGate.moc"
