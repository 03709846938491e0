#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using Response = FakeWebService::Response;
using State = User::AuthenticationState;
using Interval = AppSettings::RequirePasswordInterval;
using platform::BiometricErrorCode;
using platform::SessionEvent;

namespace {

// A keychain that notes the threads its writes come from.
class ThreadNotingKeychain : public platform::MemoryKeychain {
public:
    void set(const QByteArray& data, const QString& key) override
    {
        {
            const QMutexLocker locked(&m_threadsLock);
            m_threads.insert(QThread::currentThread());
        }
        MemoryKeychain::set(data, key);
    }
    void forgetThreads()
    {
        const QMutexLocker locked(&m_threadsLock);
        m_threads.clear();
    }
    QSet<QThread*> threads() const
    {
        const QMutexLocker locked(&m_threadsLock);
        return m_threads;
    }

private:
    mutable QMutex m_threadsLock;
    QSet<QThread*> m_threads;
};

const QString AnnId = u"11111111-1111-4111-8111-111111111111"_qs;
const QString BobId = u"22222222-2222-4222-8222-222222222222"_qs;

// Counts the hook that subclasses use after each success.
class CountingGateModel : public PasswordProtectedViewModel {
public:
    using PasswordProtectedViewModel::PasswordProtectedViewModel;
    int authenticatedCalls = 0;

protected:
    void didAuthenticate(User&) override { ++authenticatedCalls; }
};

// Two signed-in accounts with one key each (away), a biometric reader, the sleep and lock-screen
// events, and the web service that answers the login.
struct GateFixture {
    test::ManualClock clock;
    NotificationCenter keyCenter;
    std::shared_ptr<platform::MemorySettingsStore> group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::MemoryBiometrics> reader = std::make_shared<platform::MemoryBiometrics>();
    std::shared_ptr<platform::ManualSleepLockEvents> events = std::make_shared<platform::ManualSleepLockEvents>();
    std::shared_ptr<SleepMonitor> sleepMonitor = std::make_shared<SleepMonitor>(events);
    FakeWebService service;
    std::shared_ptr<ThreadNotingKeychain> keychain = std::make_shared<ThreadNotingKeychain>();
    std::shared_ptr<UserStore> store = std::make_shared<UserStore>(keychain, UserEnvironment {});
    std::shared_ptr<test::ScriptedKey> annKey;
    std::shared_ptr<test::ScriptedKey> bobKey;
    std::shared_ptr<User> ann;
    std::shared_ptr<User> bob;
    std::unique_ptr<CountingGateModel> model;

    GateFixture()
    {
        UserEnvironment environment;
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        environment.authentication.everyAccount = [store = store.get()] {
            QList<UserAuthentication*> accounts;
            for (const auto& user : store->users()) {
                accounts << &user->authentication();
            }
            return accounts;
        };
        KeyEnvironment keys;
        keys.clock = &clock;
        keys.notificationCenter = &keyCenter;
        annKey = test::ScriptedKey::make(u"Ann's key"_qs, *UserId::fromString(AnnId), u"0A:1B:2C:3D:4E:01"_qs, keys);
        bobKey = test::ScriptedKey::make(u"Bob's key"_qs, *UserId::fromString(BobId), u"0A:1B:2C:3D:4E:02"_qs, keys);
        ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, *UserId::fromString(AnnId), { annKey }, environment);
        bob = User::make(u"bob@example.com"_qs, u"Bob"_qs, *UserId::fromString(BobId), { bobKey }, environment);
        store->setUsers({ ann, bob });
        model = std::make_unique<CountingGateModel>(dependencies());
    }

    PasswordProtectedViewModel::Dependencies dependencies()
    {
        PasswordProtectedViewModel::Dependencies d;
        d.userStore = store;
        d.networkClient = service.makeClient();
        d.sleepMonitor = sleepMonitor;
        d.settings = group;
        d.makeBiometricAuth
            = [reader = reader] { return std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); }); };
        d.makeBiometricContext = [reader = reader] { return reader->makeContext(); };
        d.clock = &clock;
        return d;
    }

    void useBiometric(bool on) { group->setValue(SettingsKeys::useBiometric, on); }
    void answerLogin(const Response& response) { service.on("POST", "/api/login", response); }
    static Response accepted(const QString& name = u"Ann Lee"_qs)
    {
        return Response::json(QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", name },
            { "userId", AnnId }, { "loginId", AnnId } });
    }
};

// Collects the banners requested while it lives.
struct BannerLog {
    QList<BannerData> banners;
    ObservationToken token;
    explicit BannerLog(QObject* context)
    {
        token = BannerView::center().observe(BannerKeys::ShowBanner.toString(), context, [this](const Notification& n) {
            banners << n.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
        });
    }
};

} // namespace

class TestPasswordProtectedViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headlineAndReasonSayWhyThePasswordIsAsked_data()
    {
        QTest::addColumn<bool>("biometrics");
        QTest::addColumn<int>("passwordAgeDays");
        QTest::addColumn<bool>("frozenKey");
        QTest::addColumn<int>("reader"); // 1 available, otherwise the BiometricErrorCode it fails with
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("reason");
        const int available = 1;
        QTest::newRow("key away, biometrics off") << false << 0 << false << available << "Searching Quillmar..."
                                                  << "Password is required while your Quillmar is out of range";
        QTest::newRow("only a frozen key, biometrics off")
            << false << 0 << true << available << "Password is required to continue"
            << "";
        QTest::newRow("biometrics on, a week run out")
            << true << 8 << false << available << "Password is required to continue"
            << "Password is required for every week";
        QTest::newRow("biometrics on, within the week")
            << true << 1 << false << available << "Touch ID or password to continue"
            << "";
        QTest::newRow("biometrics on, no reader")
            << true << 1 << false << int(BiometricErrorCode::biometryNotAvailable) << "Password is required to continue"
            << "Password is required because biometric authentication is not available on this computer.";
        QTest::newRow("biometrics on, nothing enrolled")
            << true << 1 << false << int(BiometricErrorCode::biometryNotEnrolled) << "Password is required to continue"
            << "Password is required because no fingerprint is enrolled on this computer.";
    }

    void headlineAndReasonSayWhyThePasswordIsAsked()
    {
        QFETCH(bool, biometrics);
        QFETCH(int, passwordAgeDays);
        QFETCH(bool, frozenKey);
        QFETCH(int, reader);
        QFETCH(QString, headline);
        QFETCH(QString, reason);
        GateFixture f;
        f.useBiometric(biometrics);
        f.ann->setPasswordConfirmedAt(f.clock.now().addDays(-passwordAgeDays));
        f.annKey->setIsFrozen(frozenKey);
        if (reader == 1) {
            f.reader->setAvailable();
        } else {
            f.reader->setBiometryType(platform::BiometryType::fingerprint);
            f.reader->setUnavailable(BiometricErrorCode(reader));
        }
        QCOMPARE(f.model->headline(*f.ann), headline);
        QCOMPARE(f.model->reasonForRequirePassword(*f.ann), reason);
    }

    void buttonFollowsTheFieldAndTheCheck()
    {
        GateFixture f;
        QCOMPARE(f.model->buttonState(), ContinuousInputButtonState::disabled);
        f.model->setPassword(u"secret"_qs);
        QCOMPARE(f.model->buttonState(), ContinuousInputButtonState::enabled);
        f.answerLogin(GateFixture::accepted().delayedBy(200));
        auto confirming = f.model->confirmPassword(f.ann);
        QCOMPARE(f.model->buttonState(), ContinuousInputButtonState::loading);
        await(std::move(confirming));
        QCOMPARE(f.model->buttonState(), ContinuousInputButtonState::disabled);
    }

    void eachLoginAnswerLeavesTheGateAsItShould_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("invalidPassword");
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QString>("bannerTitle");
        QTest::newRow("right password") << QByteArray() << true << false << ""
                                        << "";
        QTest::newRow("wrong password") << QByteArray(R"({"status":-22})") << false << true << "secret"
                                        << "";
        QTest::newRow("unknown address") << QByteArray(R"({"status":-21})") << false << false << "secret"
                                         << "Invalid Email";
        QTest::newRow("unconfirmed address") << QByteArray(R"({"status":-25})") << false << false << "secret"
                                             << "Login Error";
    }

    void eachLoginAnswerLeavesTheGateAsItShould()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, opened);
        QFETCH(bool, invalidPassword);
        QFETCH(QString, typedAfter);
        QFETCH(QString, bannerTitle);
        GateFixture f;
        BannerLog log(this);
        f.ann->setManuallyLocked(true);
        f.answerLogin(opened ? GateFixture::accepted() : Response::raw(200, answer));
        f.model->setPassword(u"secret"_qs);
        const int writes = f.keychain->callCount(platform::MemoryKeychain::Call::Set);
        f.keychain->forgetThreads();
        await(f.model->confirmPassword(f.ann));
        QCOMPARE(f.ann->authenticated(), opened);
        // The accounts are stored with the new name in one keychain write, which the window does not
        // wait for (waited for here without taking it over).
        QTRY_COMPARE(f.keychain->callCount(platform::MemoryKeychain::Call::Set) - writes, opened ? 1 : 0);
        f.store->finishSaving();
        QCOMPARE(f.keychain->callCount(platform::MemoryKeychain::Call::Set) - writes, opened ? 1 : 0);
        if (opened) {
            QVERIFY(!f.keychain->threads().contains(QThread::currentThread()));
            const std::shared_ptr<User> stored = UserStore(f.keychain, UserEnvironment {}).getUser(f.ann->id());
            QVERIFY(stored);
            QCOMPARE(stored->name(), u"Ann Lee"_qs);
        }
        QCOMPARE(f.ann->authenticationState() == State::authenticatedByPassword, opened);
        QCOMPARE(f.ann->name(), opened ? u"Ann Lee"_qs : u"Ann"_qs);
        // A password does not lift a manual lock: only a key or biometrics do.
        QVERIFY(f.ann->manuallyLocked());
        QCOMPARE(f.model->state().invalidPassword(), invalidPassword);
        QCOMPARE(f.model->password(), typedAfter);
        QCOMPARE(f.model->authenticatedCalls, opened ? 1 : 0);
        QCOMPARE(f.service.requestsTo(u"/api/login"_qs).constFirst().json().value("email").toString(),
            u"ann@example.com"_qs);
        if (bannerTitle.isEmpty()) {
            QVERIFY(test::settled(BannerView::center()));
            QVERIFY(log.banners.isEmpty());
        } else {
            QTRY_COMPARE(log.banners.size(), 1);
            QCOMPARE(log.banners.constFirst().title, bannerTitle);
            if (bannerTitle == u"Invalid Email"_qs) {
                QCOMPARE(log.banners.constFirst().detail, u"This account might be deleted"_qs);
                QCOMPARE(log.banners.constFirst().kind, BannerKind::warning);
            }
        }
        QVERIFY(!f.bob->authenticated());
    }

    void theFirstAttemptComesAFifthOfASecondAfterTheGateAppears()
    {
        GateFixture f;
        f.annKey->setAuthenticated(true);
        f.model->gateAppeared(f.ann);
        f.clock.advance(199ms);
        QCOMPARE(f.ann->authenticationState(), State::requirePassword);
        f.clock.advance(1ms);
        QTRY_COMPARE(f.ann->authenticationState(), State::authenticatedByKey);
        QCOMPARE(f.model->authenticatedCalls, 1);
    }

    void aManuallyLockedUserIsOfferedTheButtonInsteadOfAPrompt()
    {
        GateFixture f;
        f.useBiometric(true);
        f.reader->setAvailable();
        f.ann->setManuallyLocked(true);
        f.ann->invalidateAuthenticationState();
        QVERIFY(!f.model->biometricButton(*f.ann));
        f.model->gateAppeared(f.ann);
        f.clock.advance(200ms);
        QVERIFY(test::drained(f.model.get(), 3));
        QVERIFY(f.reader->requests().isEmpty());
        QVERIFY(f.model->showBiometricIcon());
        const auto button = f.model->biometricButton(*f.ann);
        QVERIFY(button);
        QCOMPARE(button->title, u"Use Touch ID"_qs);
        QCOMPARE(button->symbol, u"touchid"_qs);
    }

    void aPromptIsShownWhenBiometricsMayUnlockAndItsFailureOffersTheButton()
    {
        GateFixture f;
        f.useBiometric(true);
        f.reader->setAvailable();
        f.ann->invalidateAuthenticationState();
        f.reader->failNextEvaluation(BiometricErrorCode::userCancel);
        f.model->gateAppeared(f.ann);
        f.clock.advance(200ms);
        QTRY_VERIFY(f.model->showBiometricIcon());
        QCOMPARE(f.reader->requests().size(), 1);
        QCOMPARE(f.reader->requests().constFirst().reason, u"Unlock Quillmar with Touch ID"_qs);
        QCOMPARE(f.reader->requests().constFirst().cancelTitle, u"Use Quillmar Vault Password"_qs);
        QVERIFY(!f.ann->authenticated());
        QVERIFY(!f.model->biometricAuth());

        // The button tries again; a pass opens every account and lifts every manual lock.
        f.bob->setManuallyLocked(true);
        f.reader->answerNextEvaluation(true);
        f.model->authenticate(f.ann);
        QVERIFY(!f.model->showBiometricIcon());
        QTRY_COMPARE(f.ann->authenticationState(), State::authenticatedByBiometric);
        QCOMPARE(f.bob->authenticationState(), State::authenticatedByBiometric);
        QVERIFY(!f.bob->manuallyLocked());
        QVERIFY(!f.model->biometricAuth());
    }

    void theRightPasswordClosesAnOpenPrompt()
    {
        GateFixture f;
        f.useBiometric(true);
        f.reader->setAvailable();
        f.ann->invalidateAuthenticationState();
        f.ann->setManuallyLocked(true);
        f.reader->holdNextEvaluation();
        f.model->authenticate(f.ann);
        QTRY_COMPARE(f.reader->requests().size(), 1);
        f.answerLogin(GateFixture::accepted());
        f.model->setPassword(u"secret"_qs);
        await(f.model->confirmPassword(f.ann));
        QTRY_COMPARE(f.model->authenticatedCalls, 2);
        QCOMPARE(f.ann->authenticationState(), State::authenticatedByPassword);
        QVERIFY(!f.ann->manuallyLocked());
    }

    void onlyTheUsersOwnAuthenticatedKeyOpensTheGate()
    {
        GateFixture f;
        f.ann->setManuallyLocked(true);
        f.bobKey->setAuthenticated(true);
        f.model->keyRangeUpdated(f.ann, f.bobKey.get());
        f.model->keyRangeUpdated(f.ann, f.annKey.get()); // her own key, but not in range
        f.model->keyRangeUpdated(f.ann, nullptr);
        QVERIFY(test::drained(f.model.get(), 3));
        QVERIFY(!f.ann->authenticated());
        QVERIFY(f.ann->manuallyLocked());

        f.annKey->setAuthenticated(true);
        f.model->keyRangeUpdated(f.ann, f.annKey.get());
        QTRY_COMPARE(f.ann->authenticationState(), State::authenticatedByKey);
        QVERIFY(!f.ann->manuallyLocked());
    }

    void sleepOrTheLockScreenShutsEveryGate_data()
    {
        QTest::addColumn<SessionEvent>("event");
        QTest::newRow("sleep") << SessionEvent::willSleep;
        QTest::newRow("lock screen") << SessionEvent::lockScreenShown;
    }

    void sleepOrTheLockScreenShutsEveryGate()
    {
        QFETCH(SessionEvent, event);
        GateFixture f;
        f.ann->passwordConfirmed();
        f.bob->passwordConfirmed();
        f.answerLogin(Response::raw(200, R"({"status":-22})"));
        f.model->setPassword(u"typed"_qs);
        await(f.model->confirmPassword(f.ann));
        QVERIFY(f.model->state().invalidPassword());
        f.events->simulate(event);
        QTRY_VERIFY(!f.ann->authenticated());
        QVERIFY(!f.bob->authenticated());
        QVERIFY(f.model->password().isEmpty());
        QVERIFY(std::holds_alternative<ConfirmPasswordState::Initial>(f.model->state().value()));
    }

    void theModelsRegistrationsEndWithIt()
    {
        GateFixture f;
        f.ann->passwordConfirmed();
        f.model.reset();
        f.events->simulate(SessionEvent::lockScreenShown);
        f.events->simulate(SessionEvent::willSleep);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(f.ann->authenticated());
    }
};

QTEST_GUILESS_MAIN(TestPasswordProtectedViewModel)
#include "TestPasswordProtectedViewModel.moc"
