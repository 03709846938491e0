#include <QTest>

#include <QCoreApplication>
#include <QJsonArray>

#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/Vault/VaultStateBox.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultSessions/VaultStateManagerKeys.h"
#include "core/VaultSessions/VaultStateManagerSession.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;
using test::FakeWebService;

namespace {

const QString StatusPath = QStringLiteral("/api/vault-status");

// A user's session manager as the polling drives it, answering without a web service.
class FakeSession : public VaultStateManagerSession {
public:
    QCoro::Task<std::optional<VaultSessionId>> sessionId() override { co_return id; }
    QCoro::Task<> resetSession() override
    {
        ++resets;
        if (onReset) {
            onReset();
        }
        if (failResets) {
            id.reset();
            throw std::runtime_error("no credential opens the vault");
        }
        id = VaultSessionId();
        co_return;
    }
    QCoro::Task<> reloadAllVaultObject() override
    {
        ++reloads;
        co_return;
    }
    QCoro::Task<> updateVaultState(VaultState state) override
    {
        applied.append(state);
        if (failUpdates) {
            throw std::runtime_error("store refused the change");
        }
        co_return;
    }
    QCoro::Task<bool> getTwoFactorStatus() override
    {
        ++twoFactorChecks;
        if (failTwoFactor) {
            throw std::runtime_error("offline");
        }
        co_return pinSet;
    }

    std::optional<VaultSessionId> id = VaultSessionId();
    std::function<void()> onReset;
    bool failResets = false;
    bool failUpdates = false;
    bool failTwoFactor = false;
    bool pinSet = true;
    int resets = 0;
    int reloads = 0;
    int twoFactorChecks = 0;
    QList<VaultState> applied;
};

QJsonObject change(const VaultObjectId& credId, int changeType, qint64 changedAt)
{
    return { { "credId", credId.uuidString() }, { "changeType", changeType }, { "changedAt", changedAt } };
}

QJsonObject groupRequest(const QString& groupId, const UserId& userId, const QString& email = "g@example.com")
{
    return { { "groupId", groupId }, { "userId", userId.uuidString() }, { "email", email }, { "groupName", "Team" } };
}

const QString GroupA = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString GroupB = QStringLiteral("66666666-7777-4888-8999-aaaaaaaaaaaa");

} // namespace

Q_DECLARE_METATYPE(QJsonArray)

// The polling against a scripted "vault-status" on the fake web service, with session managers that
// answer at once and a clock that moves only when the test says.
class TestVaultStateManager : public QObject {
    Q_OBJECT

    struct Account {
        std::shared_ptr<User> user;
        std::shared_ptr<FakeSession> session;
    };

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<test::ManualClock> m_clock;
    std::unique_ptr<NotificationCenter> m_notifications;
    QHash<UserId, std::shared_ptr<FakeSession>> m_sessions;
    std::shared_ptr<VaultStateManager> m_manager;

    // What the service answers, per user: fields laid over the state it reports for the user's session.
    QHash<UserId, QJsonObject> m_stateFields;
    // States reported as they are, after those of the sessions asked about.
    QJsonArray m_extraStates;
    QSet<QString> m_leftOut;
    bool m_failStatus = false;

    FakeWebService::Response answerStatus(const FakeWebService::Request& request)
    {
        if (m_failStatus) {
            return FakeWebService::Response::raw(500, "service unavailable");
        }
        QJsonArray states;
        for (const QJsonValue& value : request.json().value("sessions").toArray()) {
            const QString sessionId = value.toString();
            if (m_leftOut.contains(sessionId)) {
                continue;
            }
            for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
                if (it.value()->id && it.value()->id->uuidString() == sessionId) {
                    QJsonObject state { { "userId", it.key().uuidString() }, { "sessionId", sessionId },
                        { "appCanSendEmails", false }, { "keyStates", QJsonArray() }, { "changedCreds", QJsonArray() },
                        { "groupShareRequests", QJsonArray() } };
                    const QJsonObject fields = m_stateFields.value(it.key());
                    for (auto field = fields.begin(); field != fields.end(); ++field) {
                        state.insert(field.key(), field.value());
                    }
                    states.append(state);
                }
            }
        }
        for (const QJsonValue& state : m_extraStates) {
            states.append(state);
        }
        return FakeWebService::Response::envelope(0, { { "vaultStates", states } });
    }

    Account addUser(const QString& email, QList<std::shared_ptr<Key>> keys = {})
    {
        const UserId id;
        auto user = User::make(email, email.section(u'@', 0, 0), id, std::move(keys));
        auto session = std::make_shared<FakeSession>();
        m_sessions.insert(id, session);
        m_store->addUser(user);
        QCoreApplication::processEvents();
        return { user, session };
    }

    void startPolling()
    {
        m_keychain->putRaw(QStringLiteral("Users"), "unsaved");
        VaultStateManager::Dependencies dependencies;
        dependencies.web = std::make_shared<VaultWebClient>(m_service->makeClient());
        dependencies.userStore = m_store;
        dependencies.sessionOf
            = [this](User& user) -> std::shared_ptr<VaultStateManagerSession> { return m_sessions.value(user.id()); };
        dependencies.clock = m_clock.get();
        dependencies.notifications = m_notifications.get();
        m_manager = VaultStateManager::start(dependencies);
        waitForPollEnd();
    }

    // A poll has ended when the loop sleeps again.
    void waitForPollEnd() { QTRY_COMPARE(m_clock->activeTimerCount(), 1); }
    void nextPoll()
    {
        m_clock->advance(VaultStateManager::PollInterval);
        waitForPollEnd();
    }

    qsizetype statusRequests() const { return m_service->requestsTo(StatusPath).size(); }
    QStringList lastAskedSessions() const
    {
        QStringList ids;
        for (const QJsonValue& id : m_service->requestsTo(StatusPath).last().json().value("sessions").toArray()) {
            ids.append(id.toString());
        }
        return ids;
    }
    bool usersWritten() const { return m_keychain->items().value(QStringLiteral("Users")) != "unsaved"; }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_service->on(
            "POST", StatusPath, [this](const FakeWebService::Request& request) { return answerStatus(request); });
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_clock = std::make_unique<test::ManualClock>();
        m_notifications = std::make_unique<NotificationCenter>();
    }
    void cleanup()
    {
        m_manager.reset();
        m_sessions.clear();
        m_stateFields.clear();
        m_extraStates = {};
        m_leftOut.clear();
        m_failStatus = false;
    }

    void pollsAtOnceForEveryUserThenAFixedPauseAfterEachPoll()
    {
        const Account ann = addUser("ann@example.com");
        const Account bob = addUser("bob@example.com");

        startPolling();
        QCOMPARE(statusRequests(), 1);
        QCOMPARE(lastAskedSessions(), (QStringList { ann.session->id->uuidString(), bob.session->id->uuidString() }));

        m_clock->advance(VaultStateManager::PollInterval - 1ms);
        // Timers fire inside advance: the pause still running means no poll began.
        QCOMPARE(m_clock->activeTimerCount(), 1);
        QCOMPARE(statusRequests(), 1);
        m_clock->advance(1ms);
        waitForPollEnd();
        QCOMPARE(statusRequests(), 2);
    }

    void releasingTheManagerStopsPolling()
    {
        addUser("ann@example.com");
        startPolling();

        m_manager.reset();
        // The pause ends with the manager: no timer is left that could start another poll.
        QCOMPARE(m_clock->activeTimerCount(), 0);
        m_clock->advance(VaultStateManager::PollInterval);

        QCOMPARE(statusRequests(), 1);
        QCOMPARE(m_clock->activeTimerCount(), 0);
    }

    // Without a session to ask about no request goes out, but a user without a session is still
    // given a new one, which the next poll asks about.
    void withNothingToAskNoRequestIsSent_data()
    {
        QTest::addColumn<int>("users");

        QTest::newRow("no users") << 0;
        QTest::newRow("no user holds a session") << 2;
    }
    void withNothingToAskNoRequestIsSent()
    {
        QFETCH(int, users);
        QList<Account> accounts;
        for (int i = 0; i < users; ++i) {
            accounts.append(addUser(QStringLiteral("user%1@example.com").arg(i)));
            accounts.last().session->id.reset();
        }

        startPolling();

        QCOMPARE(statusRequests(), 0);
        QStringList renewed;
        for (const Account& account : accounts) {
            QCOMPARE(account.session->resets, 1);
            QCOMPARE(account.session->reloads, 1);
            // The two-factor pass runs all the same.
            QCOMPARE(account.session->twoFactorChecks, 1);
            renewed.append(account.session->id->uuidString());
        }

        nextPoll();
        QCOMPARE(statusRequests(), users > 0 ? 1 : 0);
        if (users > 0) {
            QCOMPARE(lastAskedSessions(), renewed);
        }
    }

    void aSessionLeftOutIsRenewedAndNeverAskedAgain()
    {
        const Account ann = addUser("ann@example.com");
        const Account bob = addUser("bob@example.com");
        const QString bobsOldSession = bob.session->id->uuidString();
        m_leftOut.insert(bobsOldSession);

        startPolling();
        QCOMPARE(ann.session->resets, 0);
        QCOMPARE(bob.session->resets, 1);
        QCOMPARE(bob.session->reloads, 1);
        QCOMPARE(test::logLines(u"Vault", LogLevel::Info), QStringList { "Reset session for <private>" });

        nextPoll();
        QCOMPARE(lastAskedSessions(), (QStringList { ann.session->id->uuidString(), bob.session->id->uuidString() }));
        QVERIFY(!lastAskedSessions().contains(bobsOldSession));
        QCOMPARE(bob.session->resets, 1);
    }

    void handsOnWhatIsNewAndOnlyThat()
    {
        const Account ann = addUser("ann@example.com");
        const VaultObjectId first;
        const VaultObjectId second;

        // A session's first state goes on whole, even without changes.
        startPolling();
        QCOMPARE(ann.session->applied.size(), 1);
        QVERIFY(ann.session->applied[0].changedCreds.isEmpty());

        m_stateFields[ann.user->id()] = { { "changedCreds", QJsonArray { change(first, 1, 1000) } } };
        nextPoll();
        QCOMPARE(ann.session->applied.size(), 2);
        QCOMPARE(ann.session->applied[1].changedCreds.size(), 1);

        // The same state again: nothing.
        nextPoll();
        QCOMPARE(ann.session->applied.size(), 2);

        // One more entry, and one that differs from a known one only in its time: both new, alone.
        m_stateFields[ann.user->id()] = { { "changedCreds",
            QJsonArray { change(first, 1, 1000), change(second, 0, 2000), change(first, 1, 3000) } } };
        nextPoll();
        QCOMPARE(ann.session->applied.size(), 3);
        const auto& fresh = ann.session->applied[2].changedCreds;
        QCOMPARE(fresh.size(), 2);
        QCOMPARE(fresh[0].credId, second);
        QCOMPARE(fresh[1].changedAt.toMSecsSinceEpoch(), 3000);
    }

    void aStateThatFailedToApplyIsHandedOnAgainAndResetsNobody()
    {
        const Account ann = addUser("ann@example.com");
        const Account bob = addUser("bob@example.com");
        const QString annsSession = ann.session->id->uuidString();
        ann.session->failUpdates = true;

        startPolling();
        QCOMPARE(test::logLines(u"Vault", LogLevel::Error), QStringList { "Failed to get vault status: <private>" });

        ann.session->failUpdates = false;
        nextPoll();
        QCOMPARE(ann.session->applied.size(), 2);
        QCOMPARE(ann.session->applied[1].sessionId.uuidString(), annsSession);
        QCOMPARE(ann.session->resets + bob.session->resets, 0);
        QVERIFY(lastAskedSessions().contains(annsSession));
    }

    void aFailedPollInvalidatesAndResetsNothing()
    {
        const Account ann = addUser("ann@example.com");
        const Account bob = addUser("bob@example.com");
        m_failStatus = true;

        startPolling();
        QCOMPARE(test::logLines(u"Vault", LogLevel::Error).size(), 1);
        QVERIFY(test::logLines(u"Vault", LogLevel::Error).constFirst().startsWith("Failed to get vault status: "));
        QCOMPARE(ann.session->resets + bob.session->resets, 0);

        m_failStatus = false;
        nextPoll();
        QCOMPARE(lastAskedSessions(), (QStringList { ann.session->id->uuidString(), bob.session->id->uuidString() }));
        QCOMPARE(ann.session->applied.size(), 1);
    }

    void aStateFromAnotherUsersSessionIsIgnored()
    {
        const auto annsFob
            = std::make_shared<Fob>("Blue", UserId(), *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:5F")),
                EncryptionKey(makeAESKey<AESKey>()), 0.0, FirmwareVersion(731));
        const Account ann = addUser("ann@example.com", { annsFob });
        const Account bob = addUser("bob@example.com");
        // Bob's user id on Ann's session, carrying what would change Ann's key, flag and requests.
        m_leftOut.insert(ann.session->id->uuidString());
        m_extraStates.append(QJsonObject { { "userId", bob.user->id().uuidString() },
            { "sessionId", ann.session->id->uuidString() }, { "appCanSendEmails", true },
            { "keyStates",
                QJsonArray { QJsonObject { { "keyId", "0A:1B:2C:3D:4E:5F" }, { "keyName", "Renamed" },
                    { "active", false }, { "txPower", 0 }, { "firmwareVersion", "" } } } },
            { "changedCreds", QJsonArray { change(VaultObjectId(), 1, 1000) } },
            { "groupShareRequests", QJsonArray { groupRequest(GroupA, bob.user->id()) } } });

        startPolling();

        QVERIFY(ann.session->applied.isEmpty());
        QCOMPARE(bob.session->applied.size(), 1);
        QCOMPARE(annsFob->name(), QStringLiteral("Blue"));
        QVERIFY(!annsFob->isFrozen());
        QVERIFY(!bob.user->appCanSendEmails());
        QCOMPARE(bob.user->groupShareRequest(), std::nullopt);
    }

    void keysAndTheEmailFlagComeFromTheUsersOwnStateAndAreSavedOnlyWhenChanged()
    {
        const SerialNumber serial = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:5F"));
        const auto annsFob = std::make_shared<Fob>(
            "Blue", UserId(), serial, EncryptionKey(makeAESKey<AESKey>()), 0.0, FirmwareVersion(731));
        // Bob holds a key with the same serial, which Ann's state must not touch.
        const auto bobsFob = std::make_shared<Fob>(
            "Green", UserId(), serial, EncryptionKey(makeAESKey<AESKey>()), 0.0, FirmwareVersion(731));
        const Account ann = addUser("ann@example.com", { annsFob });
        const Account bob = addUser("bob@example.com", { bobsFob });
        m_stateFields[ann.user->id()] = { { "appCanSendEmails", true },
            { "keyStates",
                QJsonArray { QJsonObject { { "keyId", "0a:1b:2c:3d:4e:5f" }, { "keyName", "Renamed" },
                    { "active", false }, { "txPower", 0 }, { "firmwareVersion", "" } } } } };

        startPolling();
        QCOMPARE(annsFob->name(), QStringLiteral("Renamed"));
        QVERIFY(annsFob->isFrozen());
        QCOMPARE(bobsFob->name(), QStringLiteral("Green"));
        QVERIFY(!bobsFob->isFrozen());
        QVERIFY(ann.user->appCanSendEmails());
        QVERIFY(!bob.user->appCanSendEmails());
        QVERIFY(usersWritten());

        // The same answer changes nothing, so "Users" is not written again.
        m_keychain->putRaw(QStringLiteral("Users"), "unsaved");
        nextPoll();
        QVERIFY(!usersWritten());
    }

    void groupShareRequestsAreAnnouncedWhenTheyChange_data()
    {
        QTest::addColumn<QJsonArray>("first");
        QTest::addColumn<QJsonArray>("second");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<int>("storedCount");

        const UserId member;
        const QJsonArray both { groupRequest(GroupA, member), groupRequest(GroupB, member) };
        QTest::newRow("same pairs, other texts: once")
            << both << QJsonArray { groupRequest(GroupA, member, "new@example.com"), groupRequest(GroupB, member) } << 1
            << 2;
        QTest::newRow("same requests in another order: twice")
            << both << QJsonArray { groupRequest(GroupB, member), groupRequest(GroupA, member) } << 2 << 2;
        QTest::newRow("one request fewer: twice") << both << QJsonArray { groupRequest(GroupA, member) } << 2 << 1;
        QTest::newRow("none later: the stored ones stay") << both << QJsonArray {} << 1 << 2;
    }
    void groupShareRequestsAreAnnouncedWhenTheyChange()
    {
        QFETCH(QJsonArray, first);
        QFETCH(QJsonArray, second);
        QFETCH(int, notifications);
        QFETCH(int, storedCount);
        const Account ann = addUser("ann@example.com");
        // Each posting carries the state with the requests.
        QList<std::optional<VaultState>> posted;
        const auto token = m_notifications->observe(
            VaultStateNotifications::groupShareRequestUpdated.toString(), this, [&](const Notification& notification) {
                const auto* box = qobject_cast<const VaultStateBox*>(notification.object.data());
                posted.append(box ? std::optional<VaultState>(box->state()) : std::nullopt);
            });

        m_stateFields[ann.user->id()] = { { "groupShareRequests", first } };
        startPolling();
        m_stateFields[ann.user->id()] = { { "groupShareRequests", second } };
        nextPoll();
        QCoreApplication::processEvents();

        QCOMPARE(posted.size(), notifications);
        QCOMPARE(ann.user->groupShareRequest()->groupShareRequests.size(), storedCount);
        QVERIFY(posted.constLast());
        QCOMPARE(posted.constLast()->userId, ann.user->id());
        QCOMPARE(posted.constLast()->groupShareRequests, ann.user->groupShareRequest()->groupShareRequests);
    }

    void twoFactorStatusIsAskedWhileUnknown_data()
    {
        QTest::addColumn<User::TwoFactorPINStatus>("before");
        QTest::addColumn<bool>("pinSet");
        QTest::addColumn<int>("checks");
        QTest::addColumn<User::TwoFactorPINStatus>("after");

        QTest::newRow("unknown, PIN set")
            << User::TwoFactorPINStatus::unknown << true << 1 << User::TwoFactorPINStatus::set;
        QTest::newRow("unknown, no PIN") << User::TwoFactorPINStatus::unknown << false << 1
                                         << User::TwoFactorPINStatus::notSet;
        QTest::newRow("set: not asked") << User::TwoFactorPINStatus::set << false << 0 << User::TwoFactorPINStatus::set;
        QTest::newRow("notSet: not asked")
            << User::TwoFactorPINStatus::notSet << true << 0 << User::TwoFactorPINStatus::notSet;
    }
    void twoFactorStatusIsAskedWhileUnknown()
    {
        QFETCH(User::TwoFactorPINStatus, before);
        QFETCH(bool, pinSet);
        QFETCH(int, checks);
        QFETCH(User::TwoFactorPINStatus, after);
        const Account ann = addUser("ann@example.com");
        ann.user->setTwoFactorPINStatus(before);
        ann.session->pinSet = pinSet;

        startPolling();
        nextPoll();

        QCOMPARE(ann.session->twoFactorChecks, checks);
        QCOMPARE(ann.user->twoFactorPINStatus(), after);
    }

    // A user whose check keeps failing is asked after 30 s, then 60 s, ... rather than every poll,
    // whether or not another user's session makes the poll ask the service anything.
    void failingChecksAreRetriedAfterAGrowingPause_data()
    {
        QTest::addColumn<bool>("withAnn");
        QTest::newRow("beside a user with a session") << true;
        QTest::newRow("a lone user without a session") << false;
    }
    void failingChecksAreRetriedAfterAGrowingPause()
    {
        QFETCH(bool, withAnn);
        std::optional<Account> ann;
        if (withAnn) {
            ann = addUser("ann@example.com");
            ann->session->failTwoFactor = true;
        }
        const Account bob = addUser("bob@example.com");
        bob.session->id.reset();
        bob.session->failResets = true;

        QList<int> checks;
        QList<int> resets;
        startPolling();
        for (int poll = 0; poll < 7; ++poll) {
            checks.append(ann ? ann->session->twoFactorChecks : 0);
            resets.append(bob.session->resets);
            nextPoll();
        }

        // Polls at 0, 15, 30, ... 90 s: tries at 0, 30 and 90 s.
        if (ann) {
            QCOMPARE(checks, (QList<int> { 1, 1, 2, 2, 2, 2, 3 }));
            QCOMPARE(ann->user->twoFactorPINStatus(), User::TwoFactorPINStatus::unknown);
            QVERIFY(test::logLines(u"Vault", LogLevel::Error)
                        .contains("Failed to get two factor state for <private>: <private>"));
        }
        QCOMPARE(resets, (QList<int> { 1, 1, 2, 2, 2, 2, 3 }));
        QVERIFY(test::logLines(u"Vault", LogLevel::Error).contains("Failed to reset session for <private>: <private>"));

        bob.session->failResets = false;
        if (ann) {
            ann->session->failTwoFactor = false;
        }
        for (int poll = 0; poll < 8; ++poll) {
            nextPoll();
        }
        QVERIFY(bob.session->id.has_value());
        QVERIFY(lastAskedSessions().contains(bob.session->id->uuidString()));
        if (ann) {
            QCOMPARE(ann->user->twoFactorPINStatus(), User::TwoFactorPINStatus::set);
        }
    }

    void aUserWhoSignsOutDuringThePollIsSkipped()
    {
        const Account ann = addUser("ann@example.com");
        const Account bob = addUser("bob@example.com");
        Account cid = addUser("cid@example.com");
        ann.session->id.reset();
        cid.session->id.reset();
        const std::weak_ptr<User> weakCid = cid.user;
        // While Ann's session is renewed, Cid signs out and his account goes away.
        ann.session->onReset = [&] {
            m_store->logout(*cid.user);
            cid.user.reset();
        };

        startPolling();

        QVERIFY(weakCid.expired());
        QCOMPARE(ann.session->resets, 1);
        QCOMPARE(cid.session->resets, 0);
        QCOMPARE(cid.session->twoFactorChecks, 0);
    }
};

QTEST_GUILESS_MAIN(TestVaultStateManager)
#include "TestVaultStateManager.moc"
