#include <QTest>

#include <QJsonArray>
#include <QJsonDocument>

#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordScreens/PasswordDetailViewModel.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;
using Model = PasswordDetailViewModel;
using Action = PasswordDetailViewModel::SecureFieldAction;

namespace {

const UserId DetailAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QJsonObject twoWebsiteLogin(bool protectedItem)
{
    QJsonArray meta;
    if (protectedItem) {
        meta.append(QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } });
    }
    return QJsonObject {
        { "type", "credBase" },
        { "username", "ann" },
        { "password", "pw" },
        { "usages",
            QJsonArray {
                QJsonObject { { "type", "credWeb" }, { "url", "first.example.com" },
                    { "navigateUrl", "https://first.example.com/in" } },
                QJsonObject { { "type", "credWeb" }, { "url", "second.example.com" },
                    { "navigateUrl", "https://second.example.com" } },
            } },
        { "meta", meta },
    };
}

// The usage entries of the item as the service now stores it, as JSON text.
QString storedUsageText(const QJsonObject& payload)
{
    for (const QJsonValue& entry : payload.value(u"meta").toArray()) {
        if (entry.toObject().value(u"type").toString() == u"usageHistory") {
            return QString::fromUtf8(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact));
        }
    }
    return {};
}

} // namespace

// Copies through the detail screen's gate, saved through Ann's own vault session on the fake service.
class TestPasswordDetailViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_object;
    VaultObjectId m_credId;
    // Saves the client saw answered. A test waits for these, not only for the service's count: a
    // save still in flight when the service goes would fail into the next test's log.
    int m_savesDone = 0;
    ObservationToken m_savesObserver;

    std::unique_ptr<Model> makeModel(bool protectedItem)
    {
        m_credId = m_vault->vault().addItem(DetailAnn, twoWebsiteLogin(protectedItem));
        const auto objects = await(m_vault->managerOf(*m_user)->getAllVaultObjects());
        m_object = objects.value(0);
        Model::Services services;
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"detail"_qs);
        services.makeBiometric = [] { return nullptr; };
        return std::make_unique<Model>(m_object, m_user, services);
    }

    int saves() const { return m_vault->requestsTo(u"update-vault-object"_qs); }
    // Saves the client began: it logs each request as it makes it, before the service can see it.
    static qsizetype savesBegun()
    {
        return test::logLines(QMLogger::network().category(), LogLevel::Info)
            .filter(QStringLiteral("update-vault-object"))
            .size();
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_user = m_vault->signIn(DetailAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_savesDone = 0;
        m_savesObserver = m_vault->notifications().observe(
            VaultSessionNotifications::updateVaultObjects.toString(), this, [this](const auto&) { ++m_savesDone; });
    }

    void cleanup()
    {
        m_savesObserver.cancel();
        m_object.reset();
        m_user.reset();
        m_vault.reset();
    }

    void unprotectedCopyRunsAtOnceAndSavesOneUseWithTheFirstUrl()
    {
        auto model = makeModel(false);
        QVERIFY(m_object);
        bool copied = false;
        model->handleSecureFieldAction(Action::copyPassword, [&] { copied = true; });
        QVERIFY(copied);
        QTRY_COMPARE(m_savesDone, 1);
        QCOMPARE(saves(), 1);
        QVERIFY(!storedUsageText(m_vault->vault().payload(m_credId, DetailAnn).value()).isEmpty());
        const QString stored = storedUsageText(*m_vault->vault().payload(m_credId, DetailAnn));
        QVERIFY2(stored.contains(u"first.example.com"_qs), qPrintable(stored));
        QVERIFY2(!stored.contains(u"second.example.com"_qs), qPrintable(stored));
        QCOMPARE(m_object->usageCount(), qint64(1));
        QVERIFY(test::settled(m_vault->notifications()));
        QCOMPARE(savesBegun(), 1);
        QCOMPARE(saves(), 1);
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
        // A use is counted before its save begins: none counted, none begun.
        QVERIFY(test::settled(m_vault->notifications()));
        QCOMPARE(m_object->usageCount(), qint64(0));
        QCOMPARE(savesBegun(), 0);
        QCOMPARE(saves(), 0);
    }

    void protectedCopyWaitsForThePin()
    {
        auto model = makeModel(true);
        bool copied = false;
        model->handleSecureFieldAction(Action::copyPassword, [&] { copied = true; });
        QVERIFY(model->twoFactor().checkingTwoFactor());
        QVERIFY(test::settled(m_vault->notifications()));
        QVERIFY(!copied);
        QCOMPARE(m_object->usageCount(), qint64(0));
        QCOMPARE(savesBegun(), 0);
        QCOMPARE(saves(), 0);

        model->twoFactor().twoFactorConfirmed();
        QVERIFY(copied);
        QTRY_COMPARE(m_savesDone, 1);
        QCOMPARE(saves(), 1);
    }

    void failedSaveLogsOnceAndShowsNothing()
    {
        auto model = makeModel(false);
        m_vault->vault().failNext(u"update-vault-object"_qs, test::FakeVault::InvalidRequest);
        model->handleSecureFieldAction(Action::copyPassword, [] {});
        QTRY_COMPARE(test::logLines(u"Generic", LogLevel::Error).size(), 1);
        const QString line = test::logLines(u"Generic", LogLevel::Error).constFirst();
        QVERIFY2(line.startsWith(u"Failed to update usage of "_qs), qPrintable(line));
        // The item's username never reaches the stored log.
        QVERIFY2(!line.contains(u"ann"_qs), qPrintable(line));
        QCOMPARE(m_object->usageCount(), qint64(1));
        // The one save has failed and been logged, and no other began.
        QVERIFY(test::settled(m_vault->notifications()));
        QCOMPARE(savesBegun(), 1);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error).size(), 1);
    }

    void aSignedOutUserSavesNothingAndLogsOnce()
    {
        auto model = makeModel(false);
        m_vault->managerOf(*m_user)->endVault();
        model->handleSecureFieldAction(Action::copyPassword, [] {});
        QTRY_COMPARE(test::logLines(u"Generic", LogLevel::Error).size(), 1);
        QCOMPARE(saves(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPasswordDetailViewModel)
#include "TestPasswordDetailViewModel.moc"
