#include <QSignalSpy>
#include <QTest>

#include "app/MainWindow/HomeViewPasswordDetailViewModel.h"
#include "core/Account/User.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/StoreListSource.h"

using namespace quillmar;
using Model = HomeViewPasswordDetailViewModel;
using Kind = Model::State::Kind;

namespace {

UserId holder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

} // namespace

// The home page's lookup of a picked summary in the user's store, at once and at each reload.
class TestHomeViewPasswordDetailViewModel : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<test::StoreListSource> m_source;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<VaultObject> m_object;

    std::unique_ptr<Model> makeModel()
    {
        return std::make_unique<Model>(
            m_user, VaultObjectCacheItem::make(*m_object, holder()), Model::Services { m_source, m_center.get() });
    }
    void setStore(const QList<std::shared_ptr<VaultObject>>& objects)
    {
        m_source->store = std::make_shared<VaultObjectStore>(objects, holder(), m_cache);
    }
    void reloadFor(User& user)
    {
        m_center->post(u"getAllVaultObjects"_qs, &user);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, holder(), {});
        m_source = std::make_shared<test::StoreListSource>();
        m_center = std::make_unique<NotificationCenter>();
        m_cache = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
        m_object = VaultObject::make(holder(), u"user"_qs, u"pw"_qs);
    }

    void anItemInTheStoreLoadsAtOnceAndStays()
    {
        setStore({ m_object });
        auto model = makeModel();
        QCOMPARE(model->state().kind(), Kind::Initial);
        QTRY_COMPARE(model->state().kind(), Kind::Loaded);
        QCOMPARE(*model->state().value(), m_object);
        // No subscription: later reloads leave it alone, even when the item went.
        setStore({});
        reloadFor(*m_user);
        QCOMPARE(model->state().kind(), Kind::Loaded);
    }

    void aMissingItemWaitsForTheUsersReload()
    {
        auto model = makeModel();
        QTRY_COMPARE(model->state().kind(), Kind::Loading);
        setStore({ m_object });
        const auto other = User::make(
            u"bob@example.com"_qs, u"Bob"_qs, *UserId::fromString(u"1b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"), {});
        reloadFor(*other);
        QCOMPARE(model->state().kind(), Kind::Loading);
        reloadFor(*m_user);
        QCOMPARE(model->state().kind(), Kind::Loaded);
        QCOMPARE(*model->state().value(), m_object);
        // Deleted elsewhere: the next reload shows the error, without an error value.
        setStore({});
        reloadFor(*m_user);
        QCOMPARE(model->state().kind(), Kind::Error);
        QVERIFY(!model->state().failure());
        setStore({ m_object });
        reloadFor(*m_user);
        QCOMPARE(model->state().kind(), Kind::Loaded);
    }
};

QTEST_GUILESS_MAIN(TestHomeViewPasswordDetailViewModel)
#include "TestHomeViewPasswordDetailViewModel.moc"
