// Opening a vault's sealed items into vault items, and selecting the items for one page.
// Goals: 10,000 items opened in <= 100 ms on one core (AES-GCM alone is about 15 ms of that), one
// page's selection over 10,000 indexed items in <= 0.5 ms, and the store's site index brought up to
// date after one item of 10,000 changed in <= 10 ms (a page's first request after every edit waits for it).

#include <vector>

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectIndex.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

namespace {

constexpr int ItemCount = 10000;

UserId benchUser()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

// About 1 KiB of JSON: a login with a web usage, every tenth a passkey, and the usual meta entries.
QJsonObject benchPayload(int index)
{
    const QString site = QStringLiteral("login.example%1.com").arg(index);
    const QString url = QStringLiteral("https://www.") + site + QStringLiteral("/login");
    QJsonArray usages { QJsonObject { { "type", "credWeb" }, { "url", url }, { "navigateUrl", "" } } };
    if (index % 10 == 0) {
        usages.append(QJsonObject { { "type", "credPasskey" }, { "id", LowercaseUUID().uuidString() }, { "rpId", site },
            { "userHandle", "AQIDBAUGBwg=" }, { "algorithm", -7 }, { "privateKey", QString(180, 'A') } });
    }
    QJsonArray uses;
    for (int k = 0; k < 3; ++k) {
        uses.append(QJsonObject { { "usedBy", benchUser().uuidString() }, { "timestamp", 1700000000000.0 + k },
            { "application", QJsonObject { { "type", "app" }, { "name", "Quillmar iOS" } } },
            { "device", QJsonObject { { "platform", "macOS 14.1" }, { "deviceId", "Desk" } } } });
    }
    return QJsonObject { { "type", "credBase" }, { "username", QStringLiteral("user%1@example.com").arg(index) },
        { "password", "correct horse battery staple" }, { "usages", usages },
        { "meta",
            QJsonArray {
                QJsonObject { { "type", "createdAt" }, { "data", QJsonObject { { "createdAt", 1600000000000.0 } } } },
                QJsonObject { { "type", "usageHistory" }, { "data", uses } },
                QJsonObject { { "type", "note" }, { "data", QJsonObject { { "note", QString(120, 'n') } } } } } } };
}

struct SealedVault {
    ContentEncryptionKey cek = makeAESKey<ContentEncryptionKey>();
    std::vector<RawVaultObject> records;

    SealedVault()
    {
        records.reserve(ItemCount);
        for (int i = 0; i < ItemCount; ++i) {
            const AESKey itemKey = makeAESKey<AESKey>();
            const QByteArray plaintext = QJsonDocument(benchPayload(i)).toJson(QJsonDocument::Compact);
            records.emplace_back(VaultObjectId(), QList<VaultUser>(),
                SharePackage(encryptAESKeyUnderCEK(cek, itemKey, makeNonce())),
                encryptDataUnderAESKey(itemKey, plaintext, makeNonce()));
        }
    }

    static const SealedVault& shared()
    {
        static const SealedVault vault;
        return vault;
    }
};

void openItems(benchmark::State& state)
{
    const SealedVault& vault = SealedVault::shared();
    for (auto _ : state) {
        for (const RawVaultObject& record : vault.records) {
            benchmark::DoNotOptimize(record.open(benchUser(), vault.cek));
        }
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(openItems)->Unit(benchmark::kMillisecond);

// The AES-GCM share of `openItems`: both keys' opening without building items.
void openItemsGcmOnly(benchmark::State& state)
{
    const SealedVault& vault = SealedVault::shared();
    for (auto _ : state) {
        for (const RawVaultObject& record : vault.records) {
            const AESKey itemKey = decrypt(vault.cek, std::get<SharePackage::Owned>(record.objKey().type()).aes);
            benchmark::DoNotOptimize(decrypt(itemKey, record.encryptedData()));
        }
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(openItemsGcmOnly)->Unit(benchmark::kMillisecond);

VaultObjectList openedVault()
{
    const SealedVault& vault = SealedVault::shared();
    VaultObjectList items;
    for (const RawVaultObject& record : vault.records) {
        items.append(record.open(benchUser(), vault.cek));
    }
    return items;
}

void buildIndex(benchmark::State& state)
{
    const VaultObjectList items = openedVault();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VaultObjectIndex(items));
    }
}
BENCHMARK(buildIndex)->Unit(benchmark::kMillisecond);

void filteredObjectsIndexed(benchmark::State& state)
{
    const VaultObjectIndex index(openedVault());
    const QStringList page { QStringLiteral("https://www.example4200.com/signin") };
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.filteredObjects(page, QStringLiteral("login.example4200.com"), {}));
    }
}
BENCHMARK(filteredObjectsIndexed)->Unit(benchmark::kMicrosecond);

// The site part alone, without the passkey part and its log lines.
void filteredObjectsIndexedSitesOnly(benchmark::State& state)
{
    const VaultObjectIndex index(openedVault());
    const QStringList page { QStringLiteral("https://www.example4200.com/signin") };
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.filteredObjects(page));
    }
}
BENCHMARK(filteredObjectsIndexedSitesOnly)->Unit(benchmark::kMicrosecond);

// Out of line, so that a profiler can count this read alone: `valgrind --tool=callgrind
// --toggle-collect='*readSiteIndex*' VaultModelBench --benchmark_filter=siteIndexAfterOneChange`.
[[gnu::noinline]] std::shared_ptr<const VaultObjectIndex> readSiteIndex(const VaultObjectStore& store)
{
    return store.siteIndex();
}

// The store's site index read after one item's address was edited, as a page's first request after
// the edit reads it. The edit itself (a saved copy taken over by the store) is not timed.
void siteIndexAfterOneChange(benchmark::State& state)
{
    VaultObjectStore store(
        openedVault(), benchUser(), std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>()));
    const VaultObjectList items = store.cachedObjects();
    benchmark::DoNotOptimize(store.siteIndex());
    qsizetype edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto copy = items.at((edits * 7919) % items.size())->detachedCopy();
        copy->setUsages({ VaultUsage(CredWeb(QStringLiteral("https://www.edited%1.com/login").arg(edits), {})) });
        store.addVaultObjects({ copy });
        ++edits;
        state.ResumeTiming();
        benchmark::DoNotOptimize(readSiteIndex(store));
    }
}
BENCHMARK(siteIndexAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(50);

void filteredObjectsScan(benchmark::State& state)
{
    const VaultObjectList items = openedVault();
    const QStringList page { QStringLiteral("https://www.example4200.com/signin") };
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            VaultObjectMatching::filteredObjects(items, page, QStringLiteral("login.example4200.com"), {}));
    }
}
BENCHMARK(filteredObjectsScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
