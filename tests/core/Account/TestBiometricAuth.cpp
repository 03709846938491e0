#include <QTest>

#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Account/BiometricAuth.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/MockBiometricAuth.h"

using namespace quillmar;
using platform::BiometricError;
using platform::BiometricErrorCode;
using platform::MemoryBiometrics;

namespace {

const QString ToggleFailure = QStringLiteral("Failed to authenticate. Can't toggled biometrics setting.");

// The code the task failed with, or nothing when it returned.
std::optional<BiometricErrorCode> failureOf(QCoro::Task<bool> task)
{
    try {
        test::await(std::move(task));
    } catch (const BiometricError& error) {
        return error.code();
    }
    return std::nullopt;
}

} // namespace

class TestBiometricAuth : public QObject {
    Q_OBJECT

    std::shared_ptr<MemoryBiometrics> m_reader;
    std::unique_ptr<BiometricAuth> m_auth;

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_reader = std::make_shared<MemoryBiometrics>();
        m_auth = std::make_unique<BiometricAuth>([reader = m_reader] { return reader->makeContext(); });
    }

    void kindsNameLabelAndIcon_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::newRow("none") << 0 << u"None"_qs << std::optional<QString>();
        QTest::newRow("fingerprint") << 1 << u"Touch ID"_qs << std::optional<QString>(u"touchid"_qs);
        QTest::newRow("face") << 2 << u"Face ID"_qs << std::optional<QString>(u"faceid"_qs);
        QTest::newRow("optic") << 4 << u"Optic ID"_qs << std::optional<QString>(u"opticid"_qs);
        QTest::newRow("gap in the table") << 3 << u"Unknonw"_qs << std::optional<QString>();
        QTest::newRow("negative") << -1 << u"Unknonw"_qs << std::optional<QString>();
    }

    void kindsNameLabelAndIcon()
    {
        QFETCH(int, raw);
        QFETCH(QString, label);
        QFETCH(std::optional<QString>, icon);
        m_reader->setAvailable(raw);
        QCOMPARE(m_auth->biometryTypeLabel(), label);
        QCOMPARE(m_auth->biometryTypeIcon(), icon);
    }

    void machineWithoutBiometryReportsWhy()
    {
        const auto error = m_auth->canEvaluateDeviceOwnerWithBiometrics();
        QVERIFY(error);
        QCOMPARE(error->code(), BiometricErrorCode::biometryNotAvailable);
        QCOMPARE(m_auth->biometryTypeLabel(), u"None"_qs);
        QCOMPARE(m_auth->biometryTypeIcon(), std::nullopt);
        QCOMPARE(failureOf(m_auth->authenticate(u"Unlock"_qs)), BiometricErrorCode::biometryNotAvailable);
        QVERIFY(m_reader->requests().isEmpty());

        m_reader->setUnavailable(BiometricErrorCode::biometryLockout);
        QCOMPARE(m_auth->canEvaluateDeviceOwnerWithBiometrics()->code(), BiometricErrorCode::biometryLockout);
    }

    void everyQuestionAndCheckGetsAFreshContext()
    {
        QCOMPARE(m_reader->contextsMade(), 1);
        m_reader->setAvailable();
        QCOMPARE(m_auth->canEvaluateDeviceOwnerWithBiometrics().has_value(), false);
        QCOMPARE(m_reader->contextsMade(), 2);
        // An invalidated context does not spoil the next check.
        m_auth->invalidate();
        QCOMPARE(test::await(m_auth->authenticate(u"Unlock"_qs, u"Use Password"_qs)), true);
        QCOMPARE(m_reader->contextsMade(), 3);
        QCOMPARE(m_reader->requests().size(), 1);
        QCOMPARE(m_reader->requests().first().reason, u"Unlock"_qs);
        QCOMPARE(m_reader->requests().first().cancelTitle, std::optional<QString>(u"Use Password"_qs));
    }

    void checkAnswersOrFailsAsTheReaderDoes_data()
    {
        QTest::addColumn<int>("script"); // 1 passes, 0 does not match, otherwise the failure's code
        QTest::addColumn<std::optional<BiometricErrorCode>>("failure");
        QTest::addColumn<bool>("result");
        QTest::newRow("passed") << 1 << std::optional<BiometricErrorCode>() << true;
        QTest::newRow("not passed without error") << 0 << std::optional<BiometricErrorCode>() << false;
        QTest::newRow("owner cancels") << int(BiometricErrorCode::userCancel)
                                       << std::optional(BiometricErrorCode::userCancel) << false;
        QTest::newRow("locked out") << int(BiometricErrorCode::biometryLockout)
                                    << std::optional(BiometricErrorCode::biometryLockout) << false;
    }

    void checkAnswersOrFailsAsTheReaderDoes()
    {
        QFETCH(int, script);
        QFETCH(std::optional<BiometricErrorCode>, failure);
        QFETCH(bool, result);
        m_reader->setAvailable();
        if (script == 0 || script == 1) {
            m_reader->answerNextEvaluation(script == 1);
            QCOMPARE(test::await(m_auth->authenticate(u"Unlock"_qs)), result);
        } else {
            m_reader->failNextEvaluation(static_cast<BiometricErrorCode>(script));
            QCOMPARE(failureOf(m_auth->authenticate(u"Unlock"_qs)), failure);
        }
    }

    void toggleAsksWithTheKindAndSystemCancelText_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("on") << true << u"Enable Touch ID."_qs;
        QTest::newRow("off") << false << u"Disable Touch ID."_qs;
    }

    void toggleAsksWithTheKindAndSystemCancelText()
    {
        QFETCH(bool, enable);
        QFETCH(QString, reason);
        m_reader->setAvailable(platform::BiometryType::fingerprint);
        QCOMPARE(test::await(m_auth->toggleBiometrics(enable)), true);
        QCOMPARE(m_reader->requests().size(), 1);
        QCOMPARE(m_reader->requests().first().reason, reason);
        QCOMPARE(m_reader->requests().first().cancelTitle, std::nullopt);
        QVERIFY(test::logLines(QMLogger::generic().category()).isEmpty());
    }

    void toggleTurnsAFailedCheckIntoFalseAndALogLine()
    {
        m_reader->setAvailable();
        m_reader->failNextEvaluation(BiometricErrorCode::userCancel);
        QCOMPARE(test::await(m_auth->toggleBiometrics(true)), false);
        QCOMPARE(test::logLines(QMLogger::generic().category()), QStringList { ToggleFailure });
        QCOMPARE(LogStore::shared().entries(QDateTime()).constLast().level, LogLevel::Error);

        // A check that ends without a match is no failure: false, and nothing logged.
        LogStore::shared().clear();
        m_reader->answerNextEvaluation(false);
        QCOMPARE(test::await(m_auth->toggleBiometrics(false)), false);
        QVERIFY(test::logLines(QMLogger::generic().category()).isEmpty());
    }

    void invalidateEndsTheCheckOnScreen()
    {
        m_reader->setAvailable();
        m_reader->holdNextEvaluation();
        auto pending = m_auth->authenticate(u"Unlock"_qs);
        QCOMPARE(m_reader->requests().size(), 1);
        m_auth->invalidate();
        QCOMPARE(failureOf(std::move(pending)), BiometricErrorCode::appCancel);

        // The same through toggling: the owner never answers, the application gives up.
        m_reader->holdNextEvaluation();
        auto toggle = m_auth->toggleBiometrics(true);
        m_auth->invalidate();
        QCOMPARE(test::await(std::move(toggle)), false);
        QCOMPARE(test::logLines(QMLogger::generic().category()), QStringList { ToggleFailure });
    }

    void checkOutlivesItsObject()
    {
        m_reader->setAvailable();
        m_reader->holdNextEvaluation();
        auto pending = m_auth->authenticate(u"Unlock"_qs);
        m_auth.reset();
        m_reader->completeHeldEvaluations(true);
        QCOMPARE(test::await(std::move(pending)), true);
    }

    void mockPassesWithoutAsking()
    {
        MockBiometricAuth mock(u"Mock Biometirc"_qs);
        QCOMPARE(mock.biometryTypeLabel(), u"Mock Biometirc"_qs);
        QCOMPARE(test::await(mock.authenticate(u"Unlock"_qs, std::nullopt)), true);
        mock.invalidate();
    }
};

QTEST_GUILESS_MAIN(TestBiometricAuth)
#include "TestBiometricAuth.moc"
