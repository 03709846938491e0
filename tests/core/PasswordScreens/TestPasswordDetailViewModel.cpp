#include <QTest>

#include <QJsonDocument>

#include "core/Account/User.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/PasswordScreens/PasswordDetailViewModel.h"
#include "core/Vault/VaultObject.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using Model = PasswordDetailViewModel;
using Action = PasswordDetailViewModel::SecureFieldAction;

namespace {

UserId gateHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

struct SaveFailed : std::runtime_error {
    SaveFailed()
        : std::runtime_error("offline")
    {
    }
};

// The item's stored usage entries as JSON text, to find the address a use was recorded with.
QString usageHistoryText(const VaultObject& object)
{
    const auto history = firstMeta<VaultMeta::UsageHistory>(object.meta());
    return history ? QString::fromUtf8(QJsonDocument(history->rawDictionary()).toJson(QJsonDocument::Compact))
                   : QString();
}

} // namespace

class TestPasswordDetailViewModel : public QObject {
    Q_OBJECT

    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_object;
    int m_saves = 0;
    bool m_saveFails = false;

    std::unique_ptr<Model> makeModel(bool protectedItem)
    {
        if (protectedItem) {
            m_object->setMeta({ VaultMeta(VaultMeta::TwoFactor(true)) });
        }
        Model::Services services;
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"detail"_qs);
        services.makeBiometric = [] { return nullptr; };
        services.saveVaultObject = [this](std::shared_ptr<VaultObject>) -> QCoro::Task<> {
            ++m_saves;
            if (m_saveFails) {
                throw SaveFailed();
            }
            co_return;
        };
        return std::make_unique<Model>(m_object, m_user, services);
    }

private Q_SLOTS:
    void init()
    {
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, gateHolder(), {});
        m_object = VaultObject::make(gateHolder(), u"ann"_qs, u"pw"_qs);
        m_object->setUsages({ VaultUsage(CredWeb(u"first.example.com"_qs, u"https://first.example.com/in"_qs)),
            VaultUsage(CredWeb(u"second.example.com"_qs, u"https://second.example.com"_qs)) });
        m_saves = 0;
        m_saveFails = false;
        LogStore::shared().clear();
    }

    void unprotectedCopyRunsAtOnceAndSavesOneUseWithTheFirstUrl()
    {
        auto model = makeModel(false);
        bool copied = false;
        model->handleSecureFieldAction(Action::copyPassword, [&] { copied = true; });
        QVERIFY(copied);
        QTRY_COMPARE(m_saves, 1);
        QCOMPARE(m_object->usageCount(), qint64(1));
        QVERIFY(usageHistoryText(*m_object).contains(u"first.example.com"_qs));
        QVERIFY(!usageHistoryText(*m_object).contains(u"second.example.com"_qs));
    }

    void showNeverSaves_data()
    {
        QTest::addColumn<bool>("protectedItem");
        QTest::newRow("unprotected") << false;
        QTest::newRow("protected, after the PIN") << true;
    }

    void showNeverSaves()
    {
        QFETCH(bool, protectedItem);
        auto model = makeModel(protectedItem);
        bool shown = false;
        model->handleSecureFieldAction(Action::showPassword, [&] { shown = true; });
        model->twoFactor().twoFactorConfirmed();
        QVERIFY(shown);
        QTest::qWait(0);
        QCOMPARE(m_saves, 0);
        QCOMPARE(m_object->usageCount(), qint64(0));
    }

    void protectedCopyWaitsForThePin()
    {
        auto model = makeModel(true);
        bool copied = false;
        model->handleSecureFieldAction(Action::copyPassword, [&] { copied = true; });
        QVERIFY(model->twoFactor().checkingTwoFactor());
        QTest::qWait(0);
        QVERIFY(!copied);
        QCOMPARE(m_saves, 0);

        model->twoFactor().twoFactorConfirmed();
        QVERIFY(copied);
        QTRY_COMPARE(m_saves, 1);
    }

    void failedSaveLogsOnceAndKeepsTheUse()
    {
        m_saveFails = true;
        auto model = makeModel(false);
        model->handleSecureFieldAction(Action::copyPassword, [] {});
        QTRY_COMPARE(m_saves, 1);
        QTRY_COMPARE(test::logLines(u"Generic", LogLevel::Error).size(), 1);
        const QString line = test::logLines(u"Generic", LogLevel::Error).constFirst();
        QVERIFY2(line.startsWith(u"Failed to update usage of "_qs), qPrintable(line));
        // The item's username never reaches the stored log.
        QVERIFY2(!line.contains(u"ann"_qs), qPrintable(line));
        QCOMPARE(m_object->usageCount(), qint64(1));
    }
};

QTEST_GUILESS_MAIN(TestPasswordDetailViewModel)
#include "TestPasswordDetailViewModel.moc"
