// A user's first vault open, in-process against recorded answers of the web service: the key answer
// is parsed and unwrapped (KEK, RSA private key, CEK), the download answer of the items (payloads of
// about 1 KiB) is parsed, every item is opened, and the item store and the item cache are built.
// The item count is the first argument: `VaultOpenBench 100000 [--benchmark_...]` (10,000 when none
// is given).
//
// The headline is what a user meets: the first open in a fresh process, run in several new processes
// of this program and printed as their median before the table. Each of them receives the answers
// through the real web client from a loopback HTTP server in this process, which serves them from
// files written beforehand, so receiving the download is part of the open. Goals (Release): <= 150 ms
// for 10,000 items, <= 1.5 s for 100,000 (15 microseconds an item), and at most 0.8 fresh pages (minor
// page faults) touched per item at both counts, and the opening thread, which is the window's in the
// program, held at most 250 ms at once (the ticks of a 5-ms timer on it tell, the gap up to the open's
// end included; the worst of the runs); other counts print their figures alone. A second
// block does the same for a later start's open, whose summaries were read from the keychain before it.
// Both tell how much the resident size grew, counted once the work the open left to the thread pool
// is done: the items, their summaries, and what the allocator kept of the memory that was freed on
// the way.
//
// In the table `firstOpen` is the whole road in a process that has opened before, and `laterOpen`
// the same road once the summaries are stored; the other benchmarks time its parts one by one, so
// that the split (answer parse, unwrap, items, store, cache) can be read off next to the total.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <simdjson.h>

#include "bench/BenchSupport.h"
#include "core/Account/User.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"
#include "core/Crypto/SharePackage.h"
#include "core/Crypto/VaultKey.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/AnswerBody.h"
#include "core/Networking/AnswerStatus.h"
#include "core/Networking/NetworkMonitoring.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/Networking/WebRequestPerformer.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultUser.h"
#include "core/VaultSessions/VaultKeyUnwrap.h"
#include "core/VaultSessions/VaultObjectAggregator.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

namespace {

int s_itemCount = 10000;

// The key device the recorded key answer is sealed for.
const SerialNumber& benchSerialNumber()
{
    static const SerialNumber serialNumber = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:5F"));
    return serialNumber;
}

QByteArray utf16LittleEndian(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A login as other clients write it, padded with a note to about 1 KiB of JSON.
QJsonObject itemPayload(int index)
{
    const QString url = QStringLiteral("https://site%1.example.com").arg(index);
    const QString navigateUrl = url + QStringLiteral("/login");
    QJsonObject payload { { "type", "credBase" }, { "username", QStringLiteral("user%1@example.com").arg(index) },
        { "password", QStringLiteral("Correct-Horse-%1-Battery").arg(index) },
        { "usages",
            QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", url }, { "navigateUrl", navigateUrl } } } },
        { "meta",
            QJsonArray { QJsonObject { { "type", "createdAt" },
                             { "data", QJsonObject { { "createdAt", qint64(1672531200000) } } } },
                QJsonObject {
                    { "type", "updatedAt" }, { "data", QJsonObject { { "updatedAt", qint64(1688169600000) } } } } } },
        { "users", QJsonArray() } };
    const qsizetype size = QJsonDocument(payload).toJson(QJsonDocument::Compact).size();
    QJsonArray meta = payload.value("meta").toArray();
    meta.append(QJsonObject { { "type", "note" },
        { "data", QJsonObject { { "note", QString(std::max<qsizetype>(0, 1000 - size), u'n') } } } });
    payload.insert("meta", meta);
    return payload;
}

// The service's answers, made once with real keys.
struct Recorded {
    UserId userId;
    VaultSessionId sessionId;
    std::optional<VaultKeyUnwrap::Credential> credential;
    QByteArray keyAnswer;
    QByteArray downloadAnswer;
    QByteArray emptyDownloadAnswer;
    qsizetype payloadBytes = 0;

    static const Recorded& shared()
    {
        static const Recorded recorded = make();
        return recorded;
    }

    static Recorded make()
    {
        Recorded recorded;
        const AESKey credentialKey = makeAESKey<AESKey>();
        recorded.credential = VaultKeyUnwrap::Credential { benchSerialNumber(), EncryptionKey(credentialKey),
            QStringLiteral("\"Blue\" 0A:1B:2C:3D:4E:5F") };
        const PEM::KeyPair pair = PEM::generateKeyPair();
        const auto kek = makeAESKey<KeyEncryptionKey>();
        const auto cek = makeAESKey<ContentEncryptionKey>();
        recorded.keyAnswer = QJsonDocument(
            QJsonObject { { "status", 0 }, { "KEK", encrypt(credentialKey, kek, makeNonce()).toJson() },
                { "vaultKey", VaultKey(pair.publicKey, pair.privateKey, kek, cek, makeNonce()).toJson() } })
                                 .toJson(QJsonDocument::Compact);

        const QJsonObject owner = VaultUser(recorded.userId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"),
            VaultUser::PermissionOptions::owner)
                                      .toJson();
        QJsonArray items;
        for (int i = 0; i < s_itemCount; ++i) {
            const AESKey itemKey = makeAESKey<AESKey>();
            const QByteArray payload
                = utf16LittleEndian(QString::fromUtf8(QJsonDocument(itemPayload(i)).toJson(QJsonDocument::Compact)));
            recorded.payloadBytes += payload.size() / 2;
            items.append(QJsonObject { { "credId", VaultObjectId().uuidString() }, { "users", QJsonArray { owner } },
                { "objKey", SharePackage(encrypt(cek, itemKey, makeNonce())).toJson() },
                { "encryptedData", encrypt(itemKey, payload, makeNonce()).toJson() } });
        }
        // Held as the transport hands an answer on.
        QByteArray answer
            = QJsonDocument(QJsonObject { { "status", 0 }, { "vaultData", items } }).toJson(QJsonDocument::Compact);
        QBuffer received(&answer);
        received.open(QIODevice::ReadOnly);
        recorded.downloadAnswer = readAnswerBody(received);
        recorded.emptyDownloadAnswer = QJsonDocument(QJsonObject { { "status", 0 }, { "vaultData", QJsonArray() } })
                                           .toJson(QJsonDocument::Compact);
        return recorded;
    }
};

// What the client does with an answer's bytes: the status envelope is checked (read off the text when
// it plainly says success, as the transport does), then the answer decoded.
template <typename Response> Response decodeAnswer(const QByteArray& bytes)
{
    if (!AnswerStatus::isPlainSuccess(bytes) && json::decodeFromBytes<APIResponse>(bytes).status != 0) {
        throw std::runtime_error("recorded answer has a failure status");
    }
    return QMJSONDecoder::decode<Response>(bytes);
}

// The web service as far as a first open goes, answering from the recorded bytes.
class RecordedVaultService : public VaultWebProtocol {
public:
    bool emptyDownload = false;

    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId, LockId, SerialNumber) override
    {
        co_return decodeAnswer<GetVaultKeyResponse>(Recorded::shared().keyAnswer);
    }
    QCoro::Task<GetVaultResponse> getAllVaultObjects(UserId, VaultSessionId) override
    {
        co_return decodeAnswer<GetVaultResponse>(
            emptyDownload ? Recorded::shared().emptyDownloadAnswer : Recorded::shared().downloadAnswer);
    }

    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId, LoginId, SerialNumber) override { throw unused(); }
    QCoro::Task<GetVaultPublicKeyResponse> getVaultPublicKey(UserId) override { throw unused(); }
    QCoro::Task<RegisterVaultSessionResponse> registerVaultSession(UserId, LockId) override { throw unused(); }
    QCoro::Task<OpenVaultSessionResponse> openVaultSession(UserId, LockId, QByteArray) override { throw unused(); }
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
    QCoro::Task<VaultStatusResponse> getVaultStatus(QList<VaultSessionId>) override { throw unused(); }
    QCoro::Task<> acceptShare(UserId, VaultSessionId, VaultObjectId, SharePackage) override { throw unused(); }

private:
    static std::logic_error unused() { return std::logic_error("not part of a first open"); }
};

// A task's result: at once for the recorded answers, which complete without suspending; after this
// thread's events have run for answers that come over the network.
template <typename T> T resultOf(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

struct Fixture {
    std::shared_ptr<User> user;
    std::shared_ptr<RecordedVaultService> web = std::make_shared<RecordedVaultService>();
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<VaultObjectCache> cache = std::make_shared<VaultObjectCache>(keychain);

    Fixture()
        : user(User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), Recorded::shared().userId, {}))
    {
    }

    DecryptedVaultKey unwrap() const
    {
        const Recorded& recorded = Recorded::shared();
        return resultOf(
            VaultKeyUnwrap::getVaultKey(*web, recorded.userId, user->email(), LockId(), *recorded.credential));
    }
};

// This process's CPU time (of all its threads), the time on the clock, minor page faults and bytes
// held so far; a step's cost is the difference of two.
struct Reading {
    double cpuMs = 0;
    double wallMs = 0;
    long pageFaults = 0;
    double bytes = 0;

    static Reading now()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        timespec cpu {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        timespec wall {};
        clock_gettime(CLOCK_MONOTONIC, &wall);
        return { double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6,
            double(wall.tv_sec) * 1e3 + double(wall.tv_nsec) / 1e6, usage.ru_minflt, benchAllocatedBytes() };
    }
};

// The process's first open, step by step: the road `firstOpen` takes, with each step's CPU time and the
// fresh pages it touched. It runs first, as a user's first open runs in a fresh process: on some
// virtual machines each first touch of a page costs microseconds, which a loop over warm memory hides.
void firstOpenSplit(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    Fixture fixture;
    for (auto _ : state) {
        const Reading start = Reading::now();
        const DecryptedVaultKey key = fixture.unwrap();
        const Reading unwrapped = Reading::now();
        // Untimed: an empty download hands the aggregator the session and key it opens items with.
        fixture.web->emptyDownload = true;
        VaultObjectAggregator aggregator(fixture.user, fixture.web, fixture.cache);
        resultOf(aggregator.request(recorded.sessionId, key));
        const Reading primed = Reading::now();
        const QList<RawVaultObject> raw = decodeAnswer<GetVaultResponse>(recorded.downloadAnswer).vaultData;
        const Reading parsed = Reading::now();
        const auto objects = aggregator.decodeVaultRawObjects(raw, recorded.sessionId);
        const Reading opened = Reading::now();
        const auto store = std::make_shared<VaultObjectStore>(objects, recorded.userId, fixture.cache);
        const Reading stored = Reading::now();
        benchmark::DoNotOptimize(store);
        const auto report = [&state](const char* name, const Reading& from, const Reading& to) {
            state.counters[std::string(name) + "Ms"] = to.cpuMs - from.cpuMs;
            state.counters[std::string(name) + "WallMs"] = to.wallMs - from.wallMs;
            state.counters[std::string(name) + "Faults"] = double(to.pageFaults - from.pageFaults);
            state.counters[std::string(name) + "BytesPerItem"] = (to.bytes - from.bytes) / s_itemCount;
        };
        report("unwrap", start, unwrapped);
        report("parse", primed, parsed);
        report("items", parsed, opened);
        report("storeAndCache", opened, stored);
    }
}
BENCHMARK(firstOpenSplit)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Each round is a first open: a new fixture, so the keychain holds no summaries and all are written.
// Making the fixture and letting the opened vault go are not timed.
void firstOpen(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        state.ResumeTiming();
        const DecryptedVaultKey key = fixture->unwrap();
        auto aggregator = std::make_unique<VaultObjectAggregator>(fixture->user, fixture->web, fixture->cache);
        auto store = resultOf(aggregator->request(recorded.sessionId, key));
        benchmark::DoNotOptimize(store);
        state.PauseTiming();
        store.reset();
        aggregator.reset();
        fixture.reset();
        state.ResumeTiming();
    }
    state.counters["answerMiB"] = double(recorded.downloadAnswer.size()) / (1024 * 1024);
    state.counters["payloadBytesPerItem"] = double(recorded.payloadBytes) / s_itemCount;
}
BENCHMARK(firstOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A later open in the same process: the keychain already holds these summaries, found unchanged.
void laterOpen(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    Fixture fixture;
    {
        VaultObjectAggregator aggregator(fixture.user, fixture.web, fixture.cache);
        benchmark::DoNotOptimize(resultOf(aggregator.request(recorded.sessionId, fixture.unwrap())));
    }
    for (auto _ : state) {
        const DecryptedVaultKey key = fixture.unwrap();
        auto aggregator = std::make_unique<VaultObjectAggregator>(fixture.user, fixture.web, fixture.cache);
        auto store = resultOf(aggregator->request(recorded.sessionId, key));
        benchmark::DoNotOptimize(store);
        state.PauseTiming();
        store.reset();
        aggregator.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(laterOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void answerParse(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeAnswer<GetVaultResponse>(recorded.downloadAnswer));
    }
}
BENCHMARK(answerParse)->Unit(benchmark::kMillisecond);

// The same answer read by Qt's parser alone, without the decoder's key conversion and records.
void answerParseQJsonDocumentOnly(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(recorded.downloadAnswer));
    }
}
BENCHMARK(answerParseQJsonDocumentOnly)->Unit(benchmark::kMillisecond);

// The three steps of `answerParse`: the status envelope read off the answer's text, the decoder's
// conversion of snake-case keys over the parsed tree (which the decoder now skips for this answer: its
// text holds no underscore), and the records read from the converted tree.
void answerParseEnvelope(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AnswerStatus::isPlainSuccess(recorded.downloadAnswer));
    }
}
BENCHMARK(answerParseEnvelope)->Unit(benchmark::kMillisecond);

// What reading the envelope cost when it took a parse of the whole answer.
void answerParseEnvelopeFullParse(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::decodeFromBytes<APIResponse>(recorded.downloadAnswer));
    }
}
BENCHMARK(answerParseEnvelopeFullParse)->Unit(benchmark::kMillisecond);

void answerParseKeyConversion(benchmark::State& state)
{
    const QJsonValue parsed = json::parse(Recorded::shared().downloadAnswer);
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::convertKeysFromSnakeCase(parsed));
    }
}
BENCHMARK(answerParseKeyConversion)->Unit(benchmark::kMillisecond);

void answerParseRecords(benchmark::State& state)
{
    const QJsonValue converted = json::convertKeysFromSnakeCase(json::parse(Recorded::shared().downloadAnswer));
    const json::OptionsScope scope(QMJSONDecoder::options());
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::decode<GetVaultResponse>(converted));
    }
}
BENCHMARK(answerParseRecords)->Unit(benchmark::kMillisecond);

// Every text an item's decoding reads, reached through Qt's tree: the parser's own cost plus a walk.
void answerWalkQJsonDocument(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    for (auto _ : state) {
        qsizetype characters = 0;
        const QJsonArray items
            = QJsonDocument::fromJson(recorded.downloadAnswer).object().value(u"vaultData").toArray();
        for (const QJsonValue& value : items) {
            const QJsonObject item = value.toObject();
            const QJsonObject package = item.value(u"objKey").toObject().value(u"aes").toObject();
            const QJsonObject payload = item.value(u"encryptedData").toObject();
            characters += item.value(u"credId").toString().size() + package.value(u"encryptedData").toString().size()
                + package.value(u"nonce").toString().size() + payload.value(u"encryptedData").toString().size()
                + payload.value(u"nonce").toString().size();
        }
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(answerWalkQJsonDocument)->Unit(benchmark::kMillisecond);

// The same parse and walk with Debian's simdjson (DOM parser).
size_t simdjsonWalk(simdjson::dom::parser& parser, const simdjson::padded_string& padded)
{
    size_t characters = 0;
    const simdjson::dom::element root = parser.parse(padded);
    for (const simdjson::dom::element item : root["vaultData"].get_array()) {
        const simdjson::dom::element package = item["objKey"]["aes"];
        const simdjson::dom::element payload = item["encryptedData"];
        characters += std::string_view(item["credId"]).size() + std::string_view(package["encryptedData"]).size()
            + std::string_view(package["nonce"]).size() + std::string_view(payload["encryptedData"]).size()
            + std::string_view(payload["nonce"]).size();
    }
    return characters;
}

// A parser kept for the life of the process, as a decoder would keep one: its buffers are warm.
void answerWalkSimdjson(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    const simdjson::padded_string padded(recorded.downloadAnswer.constData(), size_t(recorded.downloadAnswer.size()));
    simdjson::dom::parser parser;
    simdjsonWalk(parser, padded);
    for (auto _ : state) {
        benchmark::DoNotOptimize(simdjsonWalk(parser, padded));
    }
}
BENCHMARK(answerWalkSimdjson)->Unit(benchmark::kMillisecond);

// A new parser for each answer: what a process's first download pays (fresh buffers for the tape).
void answerWalkSimdjsonNewParser(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    const simdjson::padded_string padded(recorded.downloadAnswer.constData(), size_t(recorded.downloadAnswer.size()));
    for (auto _ : state) {
        simdjson::dom::parser parser;
        benchmark::DoNotOptimize(simdjsonWalk(parser, padded));
    }
}
BENCHMARK(answerWalkSimdjsonNewParser)->Unit(benchmark::kMillisecond);

void unwrap(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.unwrap());
    }
}
BENCHMARK(unwrap)->Unit(benchmark::kMillisecond);

void items(benchmark::State& state)
{
    const Recorded& recorded = Recorded::shared();
    Fixture fixture;
    // An empty first download hands the aggregator the session and key it opens items with.
    fixture.web->emptyDownload = true;
    VaultObjectAggregator aggregator(fixture.user, fixture.web, fixture.cache);
    resultOf(aggregator.request(recorded.sessionId, fixture.unwrap()));
    const QList<RawVaultObject> raw = decodeAnswer<GetVaultResponse>(recorded.downloadAnswer).vaultData;
    for (auto _ : state) {
        const auto objects = aggregator.decodeVaultRawObjects(raw, recorded.sessionId);
        if (objects.size() != s_itemCount) {
            state.SkipWithError("items did not open");
        }
    }
}
BENCHMARK(items)->Unit(benchmark::kMillisecond);

QList<std::shared_ptr<VaultObject>> openedItems()
{
    const Recorded& recorded = Recorded::shared();
    Fixture fixture;
    VaultObjectAggregator aggregator(fixture.user, fixture.web, fixture.cache);
    return resultOf(aggregator.request(recorded.sessionId, fixture.unwrap()))->cachedObjects();
}

// The store as it is built: it files the items and replaces the user's summaries in the cache.
void storeWithCache(benchmark::State& state)
{
    const auto objects = openedItems();
    Fixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::make_shared<VaultObjectStore>(objects, Recorded::shared().userId, fixture.cache));
    }
}
BENCHMARK(storeWithCache)->Unit(benchmark::kMillisecond);

// What the item cache holds per item on a later start: once it has read the stored summaries
// (`readBytesPerItem`), and once the opened vault replaced them with its own, whose texts are the
// items' (`openBytesPerItem`).
void cacheMemory(benchmark::State& state)
{
    const auto objects = openedItems();
    const auto keychain = std::make_shared<platform::MemoryKeychain>();
    VaultObjectCache(keychain).replaceAllWithVaultObjects(objects, Recorded::shared().userId);
    for (auto _ : state) {
        const double before = benchAllocatedBytes();
        VaultObjectCache cache(keychain);
        benchmark::DoNotOptimize(cache.allItems(Recorded::shared().userId).size());
        const double read = benchAllocatedBytes();
        cache.replaceAllWithVaultObjects(objects, Recorded::shared().userId);
        benchmark::DoNotOptimize(cache.allItems(Recorded::shared().userId).size());
        const double opened = benchAllocatedBytes();
        state.counters["readBytesPerItem"] = (read - before) / s_itemCount;
        state.counters["openBytesPerItem"] = (opened - before) / s_itemCount;
    }
}
BENCHMARK(cacheMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void cache(benchmark::State& state)
{
    const auto objects = openedItems();
    Fixture fixture;
    for (auto _ : state) {
        fixture.cache->replaceAllWithVaultObjects(objects, Recorded::shared().userId);
    }
}
BENCHMARK(cache)->Unit(benchmark::kMillisecond);

// The headline's runs: this program again, told to make one open and print its figures. The answers
// are written to files beforehand and served from them over loopback HTTP by this process, so a run
// receives the download through the real web client, as the program does.
constexpr char FreshOpenFlag[] = "--fresh-first-open";
constexpr char FreshLaterOpenFlag[] = "--fresh-later-open";
constexpr int FreshProcesses = 5;
// Goals of a first open in a fresh process: the time (15 microseconds an item) and the fresh pages
// touched, which do not depend on the machine. They were set for vaults of 10,000 and 100,000 items;
// other counts print their figures without one.
constexpr double GoalMsPerItem = 0.015;
constexpr double GoalPageFaultsPerItem = 0.8;
// The longest the opening thread, a window's in the program, may be held at once, first or later open.
constexpr double GoalStallMs = 250;
// The interval of the ticks that find the opening thread's stalls.
constexpr qint64 TickMs = 5;

bool hasGoals(int itemCount)
{
    return itemCount == 10000 || itemCount == 100000;
}

constexpr char KeyAnswerFile[] = "get-vault-key.json";
constexpr char DownloadAnswerFile[] = "get-all-vault-objects.json";
constexpr char SetupFile[] = "setup";

// tcmalloc's call, where the program runs on it.
extern "C" void MallocExtension_ReleaseFreeMemory() __attribute__((weak));

// The process's resident size now, in megabytes (VmRSS of /proc/self/status).
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The recorded answers as files, with what a fresh process needs to open them: the credential's key
// and the user's and session's ids.
bool writeRecordedFiles(const QString& directory)
{
    const Recorded& recorded = Recorded::shared();
    const QByteArray setup = recorded.credential->encryptionKey.rawValue().toBase64() + '\n'
        + recorded.userId.uuidString().toLatin1() + '\n' + recorded.sessionId.uuidString().toLatin1() + '\n';
    return writeFile(directory + u'/' + QLatin1String(KeyAnswerFile), recorded.keyAnswer)
        && writeFile(directory + u'/' + QLatin1String(DownloadAnswerFile), recorded.downloadAnswer)
        && writeFile(directory + u'/' + QLatin1String(SetupFile), setup);
}

// A small HTTP/1.1 server on loopback answering "/api/<name>" with the file <name>.json of its
// directory, one request per connection.
class LoopbackAnswerServer {
public:
    explicit LoopbackAnswerServer(const QString& directory)
    {
        for (const char* name : { KeyAnswerFile, DownloadAnswerFile }) {
            QFile file(directory + u'/' + QLatin1String(name));
            if (file.open(QIODevice::ReadOnly)) {
                m_answers.insert(QByteArray("/api/") + QByteArray(name).chopped(5), file.readAll());
            }
        }
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                const qsizetype headerEnd = request->indexOf("\r\n\r\n");
                if (headerEnd < 0) {
                    return;
                }
                qsizetype bodyLength = 0;
                for (const QByteArray& line : request->left(headerEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:")) {
                        bodyLength = line.mid(15).trimmed().toLongLong();
                    }
                }
                if (request->size() < headerEnd + 4 + bodyLength) {
                    return;
                }
                const QByteArray path = request->left(request->indexOf("\r\n")).split(' ').value(1);
                const auto answer = m_answers.constFind(path);
                if (answer == m_answers.cend()) {
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                } else {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                  "Connection: close\r\nContent-Length: "
                        + QByteArray::number(answer->size()) + "\r\n\r\n");
                    socket->write(*answer);
                }
                request->clear();
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_answers;
};

class AlwaysConnected : public NetworkMonitoring {
public:
    bool isConnected() const override { return true; }
};

// The road of `firstOpen`, once, in this new process, through the real web client from the loopback
// server at `port`: prints its wall-clock and processor times, the minor page faults during the open,
// and how much the resident size grew, once the work it left to the thread pool is done.
// `later`: a later start's open instead. A first open stores its summaries and is let go; a new item
// cache reads them, as a later start does before the user opens the vault, and then the vault opens.
// The times are the open's; the growth counts the read as well.
int runFreshOpen(bool later, quint16 port, const QString& directory)
{
    QFile setupFile(directory + u'/' + QLatin1String(SetupFile));
    if (!setupFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no recorded setup\n");
        return 1;
    }
    const QList<QByteArray> setup = setupFile.readAll().split('\n');
    const std::optional<UserId> userId = UserId::fromString(QString::fromLatin1(setup.value(1)));
    const std::optional<VaultSessionId> sessionId = VaultSessionId::fromString(QString::fromLatin1(setup.value(2)));
    if (!userId || !sessionId) {
        std::fprintf(stderr, "the recorded setup does not read\n");
        return 1;
    }
    const VaultKeyUnwrap::Credential credential { benchSerialNumber(),
        EncryptionKey(AESKey(QByteArray::fromBase64(setup.value(0)))), QStringLiteral("\"Blue\" 0A:1B:2C:3D:4E:5F") };
    const auto user = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), *userId, {});
    const auto keychain = std::make_shared<platform::MemoryKeychain>();
    auto cache = std::make_shared<VaultObjectCache>(keychain);
    const auto web = std::make_shared<VaultWebClient>(std::make_shared<NetworkingClient>(
        std::make_shared<WebRequestPerformer>(ServerConfiguration {
            QStringLiteral("http://127.0.0.1:%1").arg(port), std::chrono::seconds(300), std::nullopt }),
        std::make_shared<AlwaysConnected>()));
    const auto open = [&]() -> std::shared_ptr<VaultObjectStore> {
        auto unwrapping = VaultKeyUnwrap::getVaultKey(*web, *userId, user->email(), LockId(), credential);
        const DecryptedVaultKey key = resultOf(std::move(unwrapping));
        VaultObjectAggregator aggregator(user, web, cache);
        return resultOf(aggregator.request(*sessionId, key));
    };
    if (later) {
        try {
            benchmark::DoNotOptimize(open());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the first open failed: %s\n", error.what());
            return 1;
        }
        cache->flush();
        cache = std::make_shared<VaultObjectCache>(keychain);
    }
    QThreadPool::globalInstance()->waitForDone();
    if (MallocExtension_ReleaseFreeMemory) {
        MallocExtension_ReleaseFreeMemory();
    }
    const double residentBefore = residentMegabytes();
    if (later) {
        cache->loadInBackground();
        if (cache->allItems(*userId).size() != s_itemCount) {
            std::fprintf(stderr, "the summaries were not stored\n");
            return 1;
        }
    }
    const Reading before = Reading::now();
    QElapsedTimer clock;
    clock.start();
    // This thread's event loop turns every 5 ms while it is free, as a window's would: a longer gap
    // is a stall the window would meet. The gap up to the open's end counts as well.
    QElapsedTimer sinceTurn;
    qint64 longestStallNs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(TickMs);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestStallNs = std::max(longestStallNs, sinceTurn.nsecsElapsed() - TickMs * 1'000'000);
        sinceTurn.restart();
    });
    sinceTurn.start();
    ticks.start();
    std::shared_ptr<VaultObjectStore> store;
    try {
        store = open();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the open failed: %s\n", error.what());
        return 1;
    }
    ticks.stop();
    longestStallNs = std::max(longestStallNs, sinceTurn.nsecsElapsed() - TickMs * 1'000'000);
    const double wallMs = double(clock.nsecsElapsed()) / 1e6;
    const Reading after = Reading::now();
    if (!store || store->count() != s_itemCount) {
        std::fprintf(stderr, "the items did not open\n");
        return 1;
    }
    QThreadPool::globalInstance()->waitForDone();
    std::printf("%.3f %.3f %.3f %ld %.3f\n", wallMs, after.cpuMs - before.cpuMs, residentMegabytes() - residentBefore,
        after.pageFaults - before.pageFaults, double(std::max<qint64>(0, longestStallNs)) / 1e6);
    return 0;
}

// Runs the fresh opens one after another and prints their median, each figure with a goal against it.
void printFreshOpenHeadline(bool later, const LoopbackAnswerServer& server, const QString& directory)
{
    std::vector<double> wall;
    std::vector<double> processor;
    std::vector<double> resident;
    std::vector<double> pageFaults;
    std::vector<double> stalls;
    const char* flag = later ? FreshLaterOpenFlag : FreshOpenFlag;
    const char* name = later ? "Later vault open (summaries read first)" : "First vault open";
    for (int run = 0; run < FreshProcesses; ++run) {
        QProcess child;
        QEventLoop loop;
        // The server answers from this thread while the child runs.
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        child.start(QCoreApplication::applicationFilePath(),
            { QString::number(s_itemCount), QString::fromLatin1(flag), QString::number(server.port()), directory });
        if (child.state() != QProcess::NotRunning) {
            loop.exec();
        }
        double wallMs = 0;
        double processorMs = 0;
        double residentMb = 0;
        long faults = 0;
        double stallMs = 0;
        if (child.state() != QProcess::NotRunning || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
            || std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %ld %lf", &wallMs, &processorMs,
                   &residentMb, &faults, &stallMs)
                != 5) {
            std::printf(
                "%s in a fresh process: run %d failed: %s\n", name, run + 1, child.readAllStandardError().constData());
            return;
        }
        wall.push_back(wallMs);
        processor.push_back(processorMs);
        resident.push_back(residentMb);
        pageFaults.push_back(double(faults));
        stalls.push_back(stallMs);
    }
    const double goalMs = GoalMsPerItem * s_itemCount;
    const double medianMs = benchMedian(wall);
    const double faultsPerItem = benchMedian(pageFaults) / s_itemCount;
    std::printf("%s in a fresh process, %d items, download received from a loopback server (median of %d "
                "processes):\n",
        name, s_itemCount, FreshProcesses);
    std::printf("  time %.1f ms (fastest %.1f, slowest %.1f; processor %.1f ms; load average %.2f)", medianMs,
        *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
        benchMedian(processor), [] {
            double load[1] = {};
            return getloadavg(load, 1) == 1 ? load[0] : -1.0;
        }());
    const bool judged = !later && hasGoals(s_itemCount);
    if (judged) {
        std::printf(", goal %.0f ms: %s", goalMs, medianMs <= goalMs ? "met" : "MISSED");
    }
    std::printf("\n  minor page faults %.0f, %.2f per item", benchMedian(pageFaults), faultsPerItem);
    if (judged) {
        std::printf(", goal %.1f per item: %s", GoalPageFaultsPerItem,
            faultsPerItem <= GoalPageFaultsPerItem ? "met" : "MISSED");
    }
    // The worst of the runs: a stall is met by whoever opens the vault at that moment.
    const double stallMs = *std::max_element(stalls.begin(), stalls.end());
    std::printf(
        "\n  longest stall of the opening thread %.1f ms (median of the runs %.1f)", stallMs, benchMedian(stalls));
    if (hasGoals(s_itemCount)) {
        std::printf(", goal %.0f ms: %s", GoalStallMs, stallMs <= GoalStallMs ? "met" : "MISSED");
    }
    std::printf("\n  resident size grew by %.1f MB\n\n", benchMedian(resident));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The item count, when given, comes first; Google Benchmark reads the rest.
    if (argc > 1 && argv[1][0] != '\0' && std::strspn(argv[1], "0123456789") == std::strlen(argv[1])) {
        s_itemCount = std::max(1, std::atoi(argv[1]));
        std::copy(argv + 2, argv + argc, argv + 1);
        argv[--argc] = nullptr;
    }
    QCoreApplication application(argc, argv);
    for (const bool later : { false, true }) {
        if (argc > 3 && std::strcmp(argv[1], later ? FreshLaterOpenFlag : FreshOpenFlag) == 0) {
            return runFreshOpen(later, quint16(std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]));
        }
    }
    {
        const QTemporaryDir directory;
        if (!directory.isValid() || !writeRecordedFiles(directory.path())) {
            std::fprintf(stderr, "the recorded answers could not be written\n");
            return 1;
        }
        const LoopbackAnswerServer server(directory.path());
        printFreshOpenHeadline(false, server, directory.path());
        printFreshOpenHeadline(true, server, directory.path());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
