// One poll of the vault state when nothing changed: what the client spends of its own CPU every 15 s
// (request encoding, answer decoding, comparison with the states already applied, the key and user
// updates that find nothing to do, the two-factor pass with every status known). The web service is
// a recorded answer, so network time is not part of the figure. Goal: well under 1 ms.

#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesKeys.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/Fob.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultSessions/VaultStateManagerSession.h"
#include "core/VaultWeb/VaultRequests.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

namespace {

// Timers that never fire: the benchmark runs each poll itself.
class StillTimer : public Timer {
public:
    using Timer::Timer;
    bool isActive() const override { return m_active; }

protected:
    void armTimer() override { m_active = true; }
    void disarmTimer() override { m_active = false; }

private:
    bool m_active = false;
};

class StillClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC); }
    Timer* createTimer(QObject* parent = nullptr) override { return new StillTimer(parent); }
};

class IdleSession : public VaultStateManagerSession {
public:
    QCoro::Task<std::optional<VaultSessionId>> sessionId() override { co_return id; }
    QCoro::Task<> resetSession() override { throw std::logic_error("nothing to reset"); }
    QCoro::Task<> reloadAllVaultObject() override { throw std::logic_error("nothing to reload"); }
    QCoro::Task<> updateVaultState(VaultState) override
    {
        ++updates;
        co_return;
    }
    QCoro::Task<bool> getTwoFactorStatus() override { co_return true; }

    VaultSessionId id;
    int updates = 0;
};

// The service's answer: each session with its two keys and its last twenty changes, all seen before.
class RecordedStatusService : public VaultWebProtocol {
public:
    QByteArray answer;
    qsizetype requestBytes = 0;

    QCoro::Task<VaultStatusResponse> getVaultStatus(QList<VaultSessionId> sessions) override
    {
        requestBytes = json::encodeToBytes(VaultStatusRequest { std::move(sessions) }).size();
        if (json::decodeFromBytes<APIResponse>(answer).status != 0) {
            throw std::runtime_error("recorded answer has a failure status");
        }
        co_return QMJSONDecoder::decode<VaultStatusResponse>(answer);
    }

    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId, LockId, SerialNumber) override { throw unused(); }
    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId, LoginId, SerialNumber) override { throw unused(); }
    QCoro::Task<GetVaultPublicKeyResponse> getVaultPublicKey(UserId) override { throw unused(); }
    QCoro::Task<RegisterVaultSessionResponse> registerVaultSession(UserId, LockId) override { throw unused(); }
    QCoro::Task<OpenVaultSessionResponse> openVaultSession(UserId, LockId, QByteArray) override { throw unused(); }
    QCoro::Task<GetVaultResponse> getAllVaultObjects(UserId, VaultSessionId) override { throw unused(); }
    QCoro::Task<GetVaultResponse> getVaultObject(UserId, VaultSessionId, QList<VaultObjectId>) override
    {
        throw unused();
    }
    QCoro::Task<GetVaultObjectUsersResponse> getVaultObjectUsers(UserId, VaultSessionId, VaultObjectId) override
    {
        throw unused();
    }
    QCoro::Task<CreateVaultObjectsResponse> createVaultObjects(UserId, VaultSessionId, QList<RawVaultObject>) override
    {
        throw unused();
    }
    QCoro::Task<UpdateVaultsObjectResponse> updateVaultObjects(UserId, VaultSessionId, QList<RawVaultObject>) override
    {
        throw unused();
    }
    QCoro::Task<DeleteVaultObjectsResponse> deleteVaultObjects(UserId, VaultSessionId, QList<VaultObjectId>) override
    {
        throw unused();
    }
    QCoro::Task<> dropVaultObject(UserId, VaultSessionId, VaultObjectId) override { throw unused(); }
    QCoro::Task<> acceptShare(UserId, VaultSessionId, VaultObjectId, SharePackage) override { throw unused(); }

private:
    static std::logic_error unused() { return std::logic_error("not part of a poll"); }
};

void pollWithoutChanges(benchmark::State& state)
{
    const int userCount = int(state.range(0));
    StillClock clock;
    auto keychain = std::make_shared<platform::MemoryKeychain>();
    auto store = std::make_shared<UserStore>(keychain, UserEnvironment {});
    auto web = std::make_shared<RecordedStatusService>();
    QHash<UserId, std::shared_ptr<IdleSession>> sessions;
    QJsonArray states;
    for (int u = 0; u < userCount; ++u) {
        const UserId id;
        QList<std::shared_ptr<Key>> keys;
        QJsonArray keyStates;
        for (int k = 0; k < 2; ++k) {
            const QString serial
                = QStringLiteral("0A:1B:2C:3D:%1:%2").arg(u, 2, 10, QChar(u'0')).arg(k, 2, 10, QChar(u'0'));
            const QString name = QStringLiteral("Key %1").arg(k);
            keys.append(std::make_shared<Fob>(name, id, *SerialNumber::fromString(serial),
                EncryptionKey(makeAESKey<AESKey>()), 0.0, FirmwareVersion(731)));
            keyStates.append(QJsonObject { { "keyId", serial }, { "keyName", name }, { "active", true },
                { "txPower", -12.0 }, { "firmwareVersion", "7.31" } });
        }
        auto user = User::make(QStringLiteral("user%1@example.com").arg(u), QStringLiteral("User"), id, keys);
        user->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        store->addUser(user);
        auto session = std::make_shared<IdleSession>();
        sessions.insert(id, session);
        QJsonArray changes;
        for (int c = 0; c < 20; ++c) {
            changes.append(QJsonObject { { "credId", VaultObjectId().uuidString() }, { "changeType", 1 },
                { "changedAt", qint64(1'700'000'000'000) + c } });
        }
        states.append(QJsonObject { { "userId", id.uuidString() }, { "sessionId", session->id.uuidString() },
            { "appCanSendEmails", false }, { "keyStates", keyStates }, { "changedCreds", changes },
            { "groupShareRequests", QJsonArray() } });
    }
    web->answer
        = QJsonDocument(QJsonObject { { "status", 0 }, { "vaultStates", states } }).toJson(QJsonDocument::Compact);

    VaultStateManager::Dependencies dependencies;
    dependencies.web = web;
    dependencies.userStore = store;
    dependencies.sessionOf
        = [&sessions](User& user) -> std::shared_ptr<VaultStateManagerSession> { return sessions.value(user.id()); };
    dependencies.clock = &clock;
    // The first poll runs here and hands every state on once.
    const auto manager = VaultStateManager::start(dependencies);
    const QByteArray usersAfterFirstPoll = keychain->items().value(QStringLiteral("Users"));

    for (auto _ : state) {
        auto poll = manager->checkVaultState();
        benchmark::DoNotOptimize(poll);
    }

    for (const auto& session : sessions) {
        if (session->updates != 1) {
            state.SkipWithError("an unchanged state was handed on again");
        }
    }
    if (keychain->items().value(QStringLiteral("Users")) != usersAfterFirstPoll) {
        state.SkipWithError("an unchanged poll wrote the users");
    }
    state.counters["answerBytes"] = double(web->answer.size());
    state.counters["requestBytes"] = double(web->requestBytes);
}
BENCHMARK(pollWithoutChanges)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
