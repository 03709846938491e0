#include <QTest>

#include <QJsonArray>
#include <QSignalSpy>

#include "app/MainWindow/EditPasswordViewModel.h"
#include "app/MainWindow/ItemDetailViewModel.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordScreens/EditingPasswordError.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QJsonObject login(const QString& username)
{
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages",
            QJsonArray { QJsonObject {
                { "type", "credWeb" }, { "url", "example.com" }, { "navigateUrl", "https://example.com/login" } } } },
        { "meta", QJsonArray() } };
}

} // namespace

// Editing one of Ann's items through her real vault session against the fake web service.
class TestEditPasswordViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<VaultObject> m_item;
    VaultObjectId m_credId;
    int m_banners = 0;
    ObservationToken m_bannerToken;

    std::unique_ptr<EditPasswordViewModel> model()
    {
        return std::make_unique<EditPasswordViewModel>(m_ann, m_item, m_vault->client());
    }

    void edit(EditPasswordViewModel& model, const std::function<void(PasswordEditingComponent&)>& change)
    {
        PasswordEditingComponent component = model.component();
        change(component);
        model.setComponent(component);
    }

    QString storedUsername() const
    {
        return m_vault->vault().payload(m_credId, Ann).value_or(QJsonObject()).value(u"username").toString();
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(Ann, u"ann@example.com"_qs, u"Ann"_qs);
        m_credId = m_vault->vault().addItem(Ann, login(u"qx7old"_qs));
        for (const auto& object : await(m_vault->managerOf(*m_ann)->reloadAllVaultObject())) {
            if (object->credId() == m_credId) {
                m_item = object;
            }
        }
        QVERIFY(m_item);
        m_banners = 0;
        m_bannerToken = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification&) { ++m_banners; });
    }

    void cleanup()
    {
        m_bannerToken.cancel();
        m_item.reset();
        m_ann.reset();
        m_vault.reset();
    }

    void saveNeedsAValidChangedForm()
    {
        auto edits = model();
        QVERIFY(edits->isSaveDisabled());
        QVERIFY(!edits->isChanged());
        edit(*edits, [](PasswordEditingComponent& c) { c.username = QStringLiteral("new"); });
        QVERIFY(!edits->isSaveDisabled());
        edit(*edits, [](PasswordEditingComponent& c) { c.username = QStringLiteral("qx7old"); });
        QVERIFY(edits->isSaveDisabled());
        edit(*edits, [](PasswordEditingComponent& c) {
            c.username.clear();
            c.password.clear();
            c.title.clear();
        });
        QVERIFY(edits->isChanged());
        QVERIFY(edits->isSaveDisabled());
        QVERIFY_THROWS_EXCEPTION(EditingPasswordError, await(edits->saveChanges()));
        QCOMPARE(m_vault->requestsTo(u"update-vault-object"_qs), 0);
    }

    void aSaveUploadsOnceReportsAndClosesThenTheItemChanges()
    {
        auto edits = model();
        edit(*edits, [](PasswordEditingComponent& c) { c.username = QStringLiteral("new"); });
        QCOMPARE(m_item->username(), u"qx7old"_qs);
        QSignalSpy loading(edits.get(), &EditPasswordViewModel::isLoadingChanged);
        bool closed = false;
        edits->save([&] { closed = true; });
        QTRY_VERIFY(closed);
        QCOMPARE(loading.size(), 2);
        QCOMPARE(m_vault->requestsTo(u"update-vault-object"_qs), 1);
        QCOMPARE(storedUsername(), u"new"_qs);
        QCOMPARE(m_item->username(), u"new"_qs);
        QCOMPARE(m_vault->managerOf(*m_ann)->vaultObjectStore()->vaultObject(m_credId), m_item);
        const auto reports = m_vault->service().requestsTo(u"/api/log-event"_qs);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().body.contains("password_update"));
        QVERIFY(reports.first().body.contains("https://example.com/login"));
        QCOMPARE(m_banners, 0);
    }

    void aFailedSaveKeepsTheFormAndLeavesTheItemAsItWas()
    {
        auto edits = model();
        edit(*edits, [](PasswordEditingComponent& c) { c.username = QStringLiteral("new"); });
        m_vault->vault().failNext(u"update-vault-object"_qs, test::FakeVault::InvalidRequest);
        bool closed = false;
        edits->save([&] { closed = true; });
        QTRY_COMPARE(m_banners, 1);
        QVERIFY(!closed);
        QVERIFY(!edits->isLoading());
        QVERIFY(!edits->isSaveDisabled());
        QCOMPARE(edits->component().username, u"new"_qs);
        QCOMPARE(m_item->username(), u"qx7old"_qs);
        const QStringList lines = test::logLines(u"Vault", LogLevel::Error);
        QCOMPARE(lines.filter(u"Failed to create vault object "_qs).size(), 1);
        QVERIFY(lines.filter(u"qx7old"_qs).isEmpty());

        // Discarded: a later save of the item (a favourite mark) uploads what the vault holds.
        edits.reset();
        ItemDetailViewModel::Services services;
        services.notifications = &m_vault->notifications();
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"detail"_qs);
        services.makeBiometric = [] { return nullptr; };
        ItemDetailViewModel detail(m_item, m_ann, services);
        QSignalSpy toggling(&detail, &ItemDetailViewModel::isTogglingFavoriteChanged);
        detail.toggleFavorite();
        QTRY_COMPARE(toggling.size(), 2);
        QCOMPARE(m_vault->requestsTo(u"update-vault-object"_qs), 2);
        QCOMPARE(storedUsername(), u"qx7old"_qs);
    }

    void aRetryAfterAFailureSaves()
    {
        auto edits = model();
        edit(*edits, [](PasswordEditingComponent& c) { c.note = QStringLiteral("hello"); });
        m_vault->vault().failNext(u"update-vault-object"_qs, test::FakeVault::InvalidRequest);
        QVERIFY_THROWS_EXCEPTION(std::exception, await(edits->saveChanges()));
        await(edits->saveChanges());
        QCOMPARE(m_item->note(), std::optional<QString>(u"hello"_qs));
        QCOMPARE(m_vault->requestsTo(u"update-vault-object"_qs), 2);
    }
};

QTEST_GUILESS_MAIN(TestEditPasswordViewModel)
#include "TestEditPasswordViewModel.moc"
