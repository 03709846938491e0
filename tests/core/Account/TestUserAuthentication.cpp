#include <QSignalSpy>
#include <QTest>

#include "base/LogStore.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserAuthentication.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using State = UserAuthentication::AuthenticationState;
using Interval = AppSettings::RequirePasswordInterval;

Q_DECLARE_METATYPE(UserAuthentication::AuthenticationState)

namespace {

// A prompt's scripted outcome: none is shown, it passes, it is refused, or it fails with a code.
enum class Prompt { notShown, passes, refused, lockedOut, cancelledByApp };

} // namespace

Q_DECLARE_METATYPE(Prompt)

// The account's states and their changes, on the memory biometric reader and a manual clock.
class TestUserAuthentication : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    std::shared_ptr<platform::MemorySettingsStore> m_settings;
    std::shared_ptr<platform::MemoryBiometrics> m_reader;
    bool m_hasUnfrozenKey = false;
    bool m_keyAuthenticated = false;
    QList<UserAuthentication*> m_accounts;
    std::vector<std::unique_ptr<UserAuthentication>> m_owned;

    UserAuthentication* makeAccount()
    {
        UserAuthentication::Environment environment { m_settings, &m_clock, [this] { return m_accounts; } };
        UserAuthentication::Keys keys { [this] { return m_hasUnfrozenKey; }, [this] { return m_keyAuthenticated; } };
        m_owned.push_back(std::make_unique<UserAuthentication>(environment, keys));
        m_accounts.append(m_owned.back().get());
        return m_owned.back().get();
    }

    std::shared_ptr<BiometricAuth> biometric()
    {
        const std::shared_ptr<platform::MemoryBiometrics> reader = m_reader;
        return std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); });
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        m_reader = std::make_shared<platform::MemoryBiometrics>();
        m_reader->setAvailable();
        m_hasUnfrozenKey = false;
        m_keyAuthenticated = false;
        m_accounts.clear();
        m_owned.clear();
        LogStore::shared().clear();
    }

    void authenticateTransitions_data()
    {
        QTest::addColumn<bool>("useBiometric");
        QTest::addColumn<bool>("intervalRunOut");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<bool>("keyAuthenticated");
        QTest::addColumn<State>("from");
        QTest::addColumn<Prompt>("prompt");
        QTest::addColumn<bool>("result");
        QTest::addColumn<State>("to");

        QTest::newRow("unlocked by password stays, no prompt")
            << true << false << false << false << State::authenticatedByPassword << Prompt::notShown << true
            << State::authenticatedByPassword;
        QTest::newRow("fresh account, biometrics on: prompt passes")
            << true << false << false << false << State::requirePassword << Prompt::passes << true
            << State::authenticatedByBiometric;
        QTest::newRow("prompt refused, unfrozen key: fob")
            << true << false << true << false << State::requireBiometricOrFob << Prompt::refused << false
            << State::requireFob;
        QTest::newRow("prompt refused, no key: password")
            << true << false << false << false << State::requireBiometricOrFob << Prompt::refused << false
            << State::requirePassword;
        QTest::newRow("reader locked out: password") << true << false << false << false << State::requireBiometricOrFob
                                                     << Prompt::lockedOut << false << State::requirePassword;
        QTest::newRow("cancelled by the app: locked state kept, false")
            << true << false << false << false << State::requireBiometricOrFob << Prompt::cancelledByApp << false
            << State::requireBiometricOrFob;
        QTest::newRow("biometrics on, key present: unlocked by key")
            << true << false << true << true << State::requirePassword << Prompt::notShown << true
            << State::authenticatedByKey;
        QTest::newRow("interval run out: password, no prompt")
            << true << true << false << false << State::requireBiometricOrFob << Prompt::notShown << false
            << State::requirePassword;
        QTest::newRow("biometrics off, no key: password") << false << false << false << false << State::requirePassword
                                                          << Prompt::notShown << false << State::requirePassword;
        QTest::newRow("biometrics off, unfrozen key away: fob")
            << false << false << true << false << State::requirePassword << Prompt::notShown << false
            << State::requireFob;
        QTest::newRow("biometrics off, key present: unlocked by key")
            << false << false << true << true << State::requireFob << Prompt::notShown << true
            << State::authenticatedByKey;
    }
    void authenticateTransitions()
    {
        QFETCH(bool, useBiometric);
        QFETCH(bool, intervalRunOut);
        QFETCH(bool, hasKey);
        QFETCH(bool, keyAuthenticated);
        QFETCH(State, from);
        QFETCH(Prompt, prompt);
        QFETCH(bool, result);
        QFETCH(State, to);

        m_settings->setValue(SettingsKeys::useBiometric, useBiometric);
        m_hasUnfrozenKey = hasKey;
        UserAuthentication* account = makeAccount();
        account->setAuthenticationState(from);
        if (intervalRunOut) {
            m_clock.advance(std::chrono::days(8));
        }
        switch (prompt) {
        case Prompt::passes:
        case Prompt::refused:
            m_reader->answerNextEvaluation(prompt == Prompt::passes);
            break;
        case Prompt::lockedOut:
            m_reader->failNextEvaluation(platform::BiometricErrorCode::biometryLockout);
            break;
        case Prompt::cancelledByApp:
            m_reader->failNextEvaluation(platform::BiometricErrorCode::appCancel);
            break;
        case Prompt::notShown:
            break;
        }
        m_keyAuthenticated = keyAuthenticated;

        QCOMPARE(test::await(account->authenticate(biometric())), result);
        QCOMPARE(account->authenticationState(), to);
        QCOMPARE(m_reader->requests().size(), prompt == Prompt::notShown ? 0 : 1);
        if (prompt != Prompt::notShown) {
            QCOMPARE(m_reader->requests().first().reason, QStringLiteral("Unlock Quillmar with Touch ID"));
            QCOMPARE(m_reader->requests().first().cancelTitle,
                std::optional<QString>(QStringLiteral("Use Quillmar Vault Password")));
        }
        const QStringList errors = test::logLines(u"Generic", LogLevel::Error);
        QCOMPARE(errors.size(), prompt == Prompt::lockedOut ? 1 : 0);
        if (prompt == Prompt::lockedOut) {
            QCOMPARE(errors.first(), QStringLiteral("Authentication with <private> failed: <private>"));
        }
    }

    void aCancelledPromptAnswersWithTheStateAtItsEnd()
    {
        m_settings->setValue(SettingsKeys::useBiometric, true);
        UserAuthentication* account = makeAccount();
        const std::shared_ptr<BiometricAuth> checker = biometric();
        m_reader->holdNextEvaluation();
        auto first = account->authenticate(checker);
        QCOMPARE(account->authenticationState(), State::requireBiometricOrFob);
        account->passwordConfirmed();
        // A second request with the same checker finds the account unlocked and ends the first prompt.
        QVERIFY(test::await(account->authenticate(checker)));
        QVERIFY(test::await(std::move(first)));
        QCOMPARE(account->authenticationState(), State::authenticatedByPassword);
    }

    void onePassedPromptUnlocksEveryAccount()
    {
        m_settings->setValue(SettingsKeys::useBiometric, true);
        UserAuthentication* asked = makeAccount();
        UserAuthentication* other = makeAccount();
        UserAuthentication* alreadyBiometric = makeAccount();
        alreadyBiometric->setAuthenticationState(State::authenticatedByBiometric);
        QSignalSpy askedUnlocked(asked, &UserAuthentication::userIsAuthenticated);
        QSignalSpy otherUnlocked(other, &UserAuthentication::userIsAuthenticated);
        QSignalSpy unchanged(alreadyBiometric, &UserAuthentication::authenticationStateChanged);

        QVERIFY(test::await(asked->authenticate(biometric())));
        QCOMPARE(other->authenticationState(), State::authenticatedByBiometric);
        QCOMPARE(askedUnlocked.count(), 1);
        QCOMPARE(otherUnlocked.count(), 1);
        QCOMPARE(unchanged.count(), 0);
    }

    void onlyChangesAreAnnounced()
    {
        UserAuthentication* account = makeAccount();
        QSignalSpy unlocked(account, &UserAuthentication::userIsAuthenticated);
        QSignalSpy locked(account, &UserAuthentication::userIsLocked);
        account->setAuthenticationState(State::requirePassword);
        QCOMPARE(locked.count(), 0);
        account->passwordConfirmed();
        account->passwordConfirmed();
        QCOMPARE(unlocked.count(), 1);
        account->setAuthenticationState(State::authenticatedByBiometric);
        QCOMPARE(unlocked.count(), 2);
        account->invalidateAuthenticationState();
        account->setAuthenticationState(State::requireFob);
        QCOMPARE(locked.count(), 2);
    }

    void theUnlockIsHeardWithItsNewDate()
    {
        m_settings->setValue(SettingsKeys::useBiometric, true);
        UserAuthentication* account = makeAccount();
        m_clock.advance(std::chrono::days(30));
        QVERIFY(account->requirePasswordAuthentication());
        bool requiredWhenHeard = true;
        QDateTime dateWhenHeard;
        connect(account, &UserAuthentication::userIsAuthenticated, this, [&] {
            requiredWhenHeard = account->requirePasswordAuthentication();
            dateWhenHeard = account->passwordConfirmedAt();
        });
        account->passwordConfirmed();
        QVERIFY(!requiredWhenHeard);
        QCOMPARE(dateWhenHeard, m_clock.now());
    }

    void passwordIsRequiredOnceTheIntervalHasRunOut_data()
    {
        QTest::addColumn<Interval>("interval");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("required");
        const qint64 week = 604'800'000;
        QTest::newRow("week: exactly at the end") << Interval::oneWeek << week << false;
        QTest::newRow("week: 1 ms later") << Interval::oneWeek << week + 1 << true;
        QTest::newRow("day: 1 ms later") << Interval::oneDay << qint64(86'400'001) << true;
        QTest::newRow("month: exactly 30 days") << Interval::oneMonth << qint64(2'592'000'000) << false;
        QTest::newRow("never: after a century") << Interval::never << qint64(100) * 365 * 86'400'000 << false;
    }
    void passwordIsRequiredOnceTheIntervalHasRunOut()
    {
        QFETCH(Interval, interval);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, required);
        m_settings->setValue(SettingsKeys::useBiometric, true);
        m_settings->setValue(SettingsKeys::requirePasswordInterval, interval);
        UserAuthentication* account = makeAccount();
        m_clock.advance(std::chrono::milliseconds(elapsedMs));
        QCOMPARE(account->requirePasswordAuthentication(), required);
        QCOMPARE(account->canUseBiometric(), !required);
        account->invalidateAuthenticationState();
        QCOMPARE(account->authenticationState(), required ? State::requirePassword : State::requireBiometricOrFob);
        if (required) {
            QCOMPARE(account->reasonForRequirePassword(),
                UserAuthentication::RequirePasswordReason(UserAuthentication::BySettings { interval }));
        } else {
            QCOMPARE(account->reasonForRequirePassword(),
                UserAuthentication::RequirePasswordReason(UserAuthentication::BiometricFailed {}));
        }
    }

    void withoutBiometricsTheKeysDecide()
    {
        UserAuthentication* account = makeAccount();
        account->passwordConfirmed();
        account->invalidateAuthenticationState();
        QCOMPARE(account->authenticationState(), State::requirePassword);
        QCOMPARE(account->reasonForRequirePassword(),
            UserAuthentication::RequirePasswordReason(UserAuthentication::Always {}));
        m_hasUnfrozenKey = true;
        account->invalidateAuthenticationState();
        QCOMPARE(account->authenticationState(), State::requireFob);
        QCOMPARE(account->reasonForRequirePassword(),
            UserAuthentication::RequirePasswordReason(UserAuthentication::FobOutOfRange {}));
    }
};

QTEST_GUILESS_MAIN(TestUserAuthentication)
#include "TestUserAuthentication.moc"
