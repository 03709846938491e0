#include <QTest>

#include <QJsonArray>
#include <QSignalSpy>

#include "base/LogStore.h"
#include "core/Account/AppContext.h"
#include "core/Account/User.h"
#include "core/PasswordScreens/AddPasswordViewModel.h"
#include "core/PasswordScreens/EditingPasswordError.h"
#include "core/Vault/VaultObject.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using quillmar::test::await;
using Kind = AddPasswordViewModel::State::Kind;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QString sentCredId(const test::FakeWebService::Request& request)
{
    return request.json().value(u"vaultObjects").toArray().first().toObject().value(u"credId").toString();
}

} // namespace

// Saving a new item through Ann's real vault session against the fake web service.
class TestAddPasswordViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    const AppContext m_main { AppContext::Main {} };

    std::unique_ptr<AddPasswordViewModel> modelFor(const std::optional<QStringList>& domains = std::nullopt)
    {
        return std::make_unique<AddPasswordViewModel>(m_ann, domains, m_vault->client());
    }

    // A new item's form with `username` typed in.
    std::unique_ptr<AddPasswordViewModel> modelWithUsername(const QString& username)
    {
        auto model = modelFor();
        PasswordEditingComponent component = model->component();
        component.username = username;
        model->setComponent(component);
        return model;
    }

    QList<test::FakeWebService::Request> creates() const
    {
        return m_vault->service().requestsTo(u"/api/create-vault-object"_qs);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(Ann, u"ann@example.com"_qs, u"Ann"_qs);
    }

    void cleanup()
    {
        m_ann.reset();
        m_vault.reset();
    }

    void typingAndDeletingAUsernameChangesAndRestoresTheForm()
    {
        auto model = modelFor();
        QVERIFY(!model->isChanged());
        QSignalSpy changed(model.get(), &EditingPasswordViewModelProtocol::componentChanged);
        PasswordEditingComponent component = model->component();
        component.username = QStringLiteral("ann");
        model->setComponent(component);
        QVERIFY(model->isChanged());
        component.username.clear();
        model->setComponent(component);
        QVERIFY(!model->isChanged());
        QCOMPARE(changed.size(), 2);
    }

    void anEmptyFormIsRefusedWithoutLoading()
    {
        auto model = modelFor();
        QSignalSpy states(model.get(), &AddPasswordViewModel::stateChanged);
        try {
            await(model->save(m_main));
            QFAIL("an empty form was saved");
        } catch (const EditingPasswordError& error) {
            QCOMPARE(error.code(), EditingPasswordError::Code::validationError);
            QCOMPARE(error.errorTitle(), u"Validation Error"_qs);
            QCOMPARE(error.userMessage(), u"Validation Error"_qs);
        }
        QCOMPARE(model->state().kind(), Kind::Initial);
        QCOMPARE(states.size(), 0);
        QVERIFY(creates().isEmpty());
        QCOMPARE(EditingPasswordError(EditingPasswordError::Code::duplicatedEntry).userMessage(),
            u"Username already exists for this website"_qs);
    }

    void aSaveCreatesFetchesAndReportsTheItem_data()
    {
        QTest::addColumn<bool>("inMain");
        QTest::addColumn<int>("uses");
        QTest::newRow("main application: no use") << true << 0;
        QTest::newRow("autofill: one use") << false << 1;
    }

    void aSaveCreatesFetchesAndReportsTheItem()
    {
        QFETCH(bool, inMain);
        QFETCH(int, uses);
        const AppContext autofill { AppContext::Autofill { { u"shop.example.org"_qs } } };
        auto model = modelFor(QStringList { u"https://shop.example.org/login"_qs });
        PasswordEditingComponent component = model->component();
        component.username = QStringLiteral("ann");
        component.password = QStringLiteral("secret");
        model->setComponent(component);
        QList<Kind> seen;
        connect(model.get(), &AddPasswordViewModel::stateChanged, this, [&] { seen.append(model->state().kind()); });

        const auto created = await(model->save(inMain ? m_main : autofill));

        QCOMPARE(seen, (QList<Kind> { Kind::Loading, Kind::Loaded }));
        QCOMPARE(created.size(), 1);
        QCOMPARE(model->state().value()->size(), 1);
        const auto& item = created.first();
        QCOMPARE(item->username(), u"ann"_qs);
        QCOMPARE(item->title(), u"example.org"_qs);
        QCOMPARE(item->usageCount(), uses);
        QCOMPARE(m_vault->vault().itemIds(Ann), QList<VaultObjectId> { item->credId() });
        // Created without fetching, then fetched on its own.
        QCOMPARE(creates().size(), 1);
        QCOMPARE(m_vault->requestsTo(u"get-vault-object"_qs), 1);
        const auto reports = m_vault->service().requestsTo(u"/api/log-event"_qs);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().body.contains("password_creation"));
        QVERIFY(reports.first().body.contains("https://shop.example.org/login"));
    }

    void aFailedCreateIsLoggedPublishedAndThrown()
    {
        auto model = modelWithUsername(u"qx7secret"_qs);
        m_vault->vault().failNext(u"create-vault-object"_qs, test::FakeVault::InvalidRequest);
        const qsizetype reportsBefore = test::requestsMade(u"log-event");
        QVERIFY_THROWS_EXCEPTION(std::exception, await(model->save(m_main)));
        QCOMPARE(model->state().kind(), Kind::Error);
        QVERIFY(model->state().failure());
        const QStringList lines = test::logLines(u"Vault", LogLevel::Error);
        QCOMPARE(lines.filter(u"Failed to create vault object "_qs).size(), 1);
        QVERIFY(lines.filter(u"qx7secret"_qs).isEmpty());
        QVERIFY(m_vault->vault().itemIds(Ann).isEmpty());
        QCOMPARE(model->component().username, u"qx7secret"_qs);
        // A report begun on the side would show in the client's log once the queue has moved on.
        QVERIFY(test::drained(this, 3));
        QCOMPARE(test::requestsMade(u"log-event"), reportsBefore);
        QCOMPARE(m_vault->service().requestsTo(u"/api/log-event"_qs).size(), 0);
    }

    void aRetryAfterAFailedCreateResendsTheSameItem()
    {
        auto model = modelWithUsername(u"ann"_qs);
        PasswordEditingComponent component = model->component();
        m_vault->vault().failNext(u"create-vault-object"_qs, test::FakeVault::InvalidRequest);
        QVERIFY_THROWS_EXCEPTION(std::exception, await(model->save(m_main)));
        const QString firstId = sentCredId(creates().first());
        // The first attempt did reach the service; only its answer was lost.
        const VaultObjectId credId = m_vault->vault().addItem(Ann,
            QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "" } },
            *VaultObjectId::fromString(firstId));

        component.password = QStringLiteral("changed");
        model->setComponent(component);
        const auto created = await(model->save(m_main));

        QCOMPARE(creates().size(), 2);
        QCOMPARE(sentCredId(creates().last()), firstId);
        QCOMPARE(m_vault->vault().itemIds(Ann), QList<VaultObjectId> { credId });
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first()->credId(), credId);
        QCOMPARE(model->state().kind(), Kind::Loaded);
    }

    void aCreatedItemWhoseFetchFailedCountsAsSaved()
    {
        auto model = modelFor();
        PasswordEditingComponent component = model->component();
        component.title = QStringLiteral("Router");
        model->setComponent(component);
        m_vault->vault().failNext(u"get-vault-object"_qs, test::FakeVault::InvalidRequest);
        const auto created = await(model->save(m_main));
        QCOMPARE(model->state().kind(), Kind::Loaded);
        QCOMPARE(created.size(), 1);
        QCOMPARE(m_vault->vault().itemIds(Ann), QList<VaultObjectId> { created.first()->credId() });
        QCOMPARE(test::logLines(u"Vault", LogLevel::Error).filter(u"Failed to fetch the created"_qs).size(), 1);
    }

    void aSaveWhileOneRunsIsIgnored()
    {
        auto model = modelWithUsername(u"ann"_qs);
        auto first = model->save(m_main);
        QVERIFY(model->state().isLoading());
        QVERIFY(await(model->save(m_main)).isEmpty());
        QCOMPARE(await(std::move(first)).size(), 1);
        QCOMPARE(creates().size(), 1);
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAddPasswordViewModel)
#include "TestAddPasswordViewModel.moc"
