#include <QCoreApplication>
#include <QTest>

#include "core/Account/BiometricAuth.h"
#include "core/Account/UserPrompt.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;

// The one-time offers over an in-memory suite and a scripted biometric reader.
class TestUserPrompt : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::shared_ptr<platform::MemoryBiometrics> m_reader;
    int m_checksMade = 0;

    UserPrompt prompt()
    {
        return UserPrompt(m_defaults, [this] {
            ++m_checksMade;
            return std::make_shared<BiometricAuth>([reader = m_reader] { return reader->makeContext(); });
        });
    }
    bool flag(const platform::SettingKey<bool>& key) const { return m_defaults->value(key); }

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_shared<platform::MemorySettingsStore>(u"standard"_qs);
        m_reader = std::make_shared<platform::MemoryBiometrics>();
        m_checksMade = 0;
    }

    void everyOfferStartsPendingAndIsRearmed()
    {
        QVERIFY(prompt().promptToUninstallOldApp());
        QVERIFY(flag(UserPromptKeys::promptToUseBiometrics));
        QVERIFY(flag(UserPromptKeys::promptToSetupAutofill));
        UserPrompt offers = prompt();
        offers.setPromptToUninstallOldApp(false);
        m_defaults->setValue(UserPromptKeys::promptToUseBiometrics, false);
        m_defaults->setValue(UserPromptKeys::promptToSetupAutofill, false);
        QVERIFY(!prompt().promptToUninstallOldApp());
        offers.resetAllPrompts();
        QVERIFY(flag(UserPromptKeys::promptToUseBiometrics));
        QVERIFY(flag(UserPromptKeys::promptToSetupAutofill));
        QVERIFY(flag(UserPromptKeys::promptToUninstallOldApp));
    }

    void withoutBiometryNothingIsOffered()
    {
        prompt().promptToSetupBiometrics();
        QVERIFY(test::drained(this, 3));
        QVERIFY(m_reader->requests().isEmpty());
        QVERIFY(flag(UserPromptKeys::promptToUseBiometrics));
        QCOMPARE(m_checksMade, 1);
    }

    void biometricUnlockIsOfferedOnceEvenWhenCancelled()
    {
        m_reader->setAvailable(platform::BiometryType::fingerprint);
        m_reader->failNextEvaluation(platform::BiometricErrorCode::userCancel);
        prompt().promptToSetupBiometrics();
        // Cleared before the owner answers.
        QVERIFY(!flag(UserPromptKeys::promptToUseBiometrics));
        QTRY_COMPARE(m_reader->requests().size(), 1);
        QCOMPARE(m_reader->requests()[0].reason, u"Enable Touch ID."_qs);
        prompt().promptToSetupBiometrics();
        // Whatever a second offer would have started has run by now.
        QCoreApplication::processEvents();
        QCOMPARE(m_reader->requests().size(), 1);
        prompt().resetAllPrompts();
        prompt().promptToSetupBiometrics();
        QTRY_COMPARE(m_reader->requests().size(), 2);
    }

    void theAutofillOfferAnswersNoAtOnce()
    {
        QList<bool> answers;
        prompt().promptToSetupAutofillExtension([&answers](bool answer) { answers.append(answer); });
        QCOMPARE(answers, QList<bool> { false });
    }
};

QTEST_GUILESS_MAIN(TestUserPrompt)
#include "TestUserPrompt.moc"
#include "tests/support/QueueDrained.h"
