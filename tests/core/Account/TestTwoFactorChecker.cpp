#include <QSignalSpy>
#include <QTest>

#include "core/Account/BiometricAuth.h"
#include "core/Account/ConfirmTwoFactorPinViewModel.h"
#include "core/Account/TwoFactorChecker.h"
#include "core/Account/TwoFactorError.h"
#include "core/Account/TwoFactorProtectedItem.h"
#include "core/Account/User.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/ThrownCode.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;

namespace {

struct ProtectedItem : TwoFactorProtectedItem {
    bool protectedByTwoFactor = true;
    bool is2FAEnabled() const override { return protectedByTwoFactor; }
    QString title() const override { return QStringLiteral("Bank"); }
};

} // namespace

// The checker's three routes (no protection, PIN, biometric check with PIN fallback) and the PIN view
// model, on the memory biometric reader and the session manager double.
class TestTwoFactorChecker : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemorySettingsStore> m_settings;
    std::shared_ptr<platform::MemoryBiometrics> m_reader;
    std::unique_ptr<TwoFactorChecker> m_checker;
    int m_runs = 0;

    std::function<void()> countRun()
    {
        return [this] { ++m_runs; };
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        m_reader = std::make_shared<platform::MemoryBiometrics>();
        m_reader->setAvailable();
        const std::shared_ptr<platform::MemoryBiometrics> reader = m_reader;
        m_checker = std::make_unique<TwoFactorChecker>(nullptr, m_settings,
            [reader] { return std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); }); });
        m_runs = 0;
    }

    void unprotectedItemRunsAtOnce_data()
    {
        QTest::addColumn<bool>("useBiometric");
        QTest::newRow("biometrics off") << false;
        QTest::newRow("biometrics on") << true;
    }
    void unprotectedItemRunsAtOnce()
    {
        QFETCH(bool, useBiometric);
        m_settings->setValue(SettingsKeys::useBiometric, useBiometric);
        ProtectedItem item;
        item.protectedByTwoFactor = false;
        QSignalSpy published(m_checker.get(), &TwoFactorChecker::checkingTwoFactorChanged);
        m_checker->checkTwoFactorPin(item, countRun());
        QCOMPARE(m_runs, 1);
        // A biometric check would have been queued to start after the call returned.
        QVERIFY(test::drained(m_checker.get(), 3));
        QCOMPARE(published.count(), 0);
        QVERIFY(m_reader->requests().isEmpty());
    }

    void withoutBiometricsThePinGuardsTheAction()
    {
        ProtectedItem item;
        m_checker->checkTwoFactorPin(item, countRun());
        QVERIFY(m_checker->checkingTwoFactor());
        QCOMPARE(m_runs, 0);
        m_checker->twoFactorConfirmed();
        QCOMPARE(m_runs, 1);
        m_checker->twoFactorConfirmed();
        QCOMPARE(m_runs, 1);
    }

    void aSecondCheckReplacesTheWaitingAction()
    {
        ProtectedItem item;
        int second = 0;
        m_checker->checkTwoFactorPin(item, countRun());
        m_checker->checkTwoFactorPin(item, [&second] { ++second; });
        m_checker->twoFactorConfirmed();
        QCOMPARE(m_runs, 0);
        QCOMPARE(second, 1);
    }

    void biometricOutcomes_data()
    {
        QTest::addColumn<int>("outcome"); // 1 passed, 0 refused, otherwise a BiometricErrorCode
        QTest::addColumn<bool>("runsAtOnce");
        QTest::newRow("passed") << 1 << true;
        QTest::newRow("refused") << 0 << false;
        QTest::newRow("use PIN pressed") << int(platform::BiometricErrorCode::userCancel) << false;
        QTest::newRow("reader failed") << int(platform::BiometricErrorCode::biometryLockout) << false;
    }
    void biometricOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(bool, runsAtOnce);
        m_settings->setValue(SettingsKeys::useBiometric, true);
        if (outcome == 0 || outcome == 1) {
            m_reader->answerNextEvaluation(outcome == 1);
        } else {
            m_reader->failNextEvaluation(platform::BiometricErrorCode(outcome));
        }
        QSignalSpy published(m_checker.get(), &TwoFactorChecker::checkingTwoFactorChanged);
        ProtectedItem item;
        m_checker->checkTwoFactorPin(item, countRun());
        QCOMPARE(m_runs, 0); // the check runs after the call returned
        QTRY_COMPARE(m_reader->requests().size(), 1);
        QCOMPARE(m_reader->requests().first().reason, QStringLiteral("Access the password for Bank"));
        QCOMPARE(m_reader->requests().first().cancelTitle, std::optional<QString>(QStringLiteral("Use Quillmar PIN")));
        if (runsAtOnce) {
            QTRY_COMPARE(m_runs, 1);
            QCOMPARE(published.count(), 0);
        } else {
            QTRY_VERIFY(m_checker->checkingTwoFactor());
            QCOMPARE(m_runs, 0);
            m_checker->twoFactorConfirmed();
            QCOMPARE(m_runs, 1);
        }
    }

    void pinViewModelAsksTheSessionManager()
    {
        const auto manager = std::make_shared<ScriptedVaultSessionManager>();
        UserEnvironment environment;
        environment.makeSessionManager = [manager](User&) { return manager; };
        const auto user = User::make(QStringLiteral("a@b.c"), QStringLiteral("A"),
            *UserId::fromString(u"11111111-1111-4111-8111-111111111111"), {}, environment);
        QList<bool> heard;
        ConfirmTwoFactorPinViewModel model(user, [&heard](bool confirmed) { heard << confirmed; });

        test::await(model.confirmPin(QStringLiteral("1234")));
        QCOMPARE(manager->confirmedPins, QStringList { QStringLiteral("1234") });

        manager->failNext(std::make_exception_ptr(TwoFactorError(TwoFactorErrorCode::invalidPin)));
        QCOMPARE(test::thrownCode<TwoFactorError>([&] { test::await(model.confirmPin(QStringLiteral("9999"))); }),
            TwoFactorErrorCode::invalidPin);

        model.finish(true);
        model.finish(false);
        QCOMPARE(heard, QList<bool> { true });
    }
};

QTEST_GUILESS_MAIN(TestTwoFactorChecker)
#include "TestTwoFactorChecker.moc"
