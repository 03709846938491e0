// The two item halves of a first vault open, taken apart: opening 10,000 sealed items of about 1 KiB
// (UTF-16LE JSON, as this client seals them) and the item cache in the keychain, written on a first
// open and found unchanged on every later one. Figures are CPU time of the calling thread.

#include <memory>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SharePackage.h"
#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultUser.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectCacheItem.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

namespace {

constexpr int ItemCount = 10000;

// A login as other clients write it, padded with a note to about 1 KiB of JSON.
QJsonObject itemPayload(int index)
{
    const QString url = QStringLiteral("https://site%1.example.com").arg(index);
    QJsonObject payload { { "type", "credBase" }, { "username", QStringLiteral("user%1@example.com").arg(index) },
        { "password", QStringLiteral("Correct-Horse-%1-Battery").arg(index) },
        { "usages",
            QJsonArray { QJsonObject {
                { "type", "credWeb" }, { "url", url }, { "navigateUrl", QString(url + QStringLiteral("/login")) } } } },
        { "meta",
            QJsonArray { QJsonObject { { "type", "createdAt" },
                             { "data", QJsonObject { { "createdAt", qint64(1672531200000) } } } },
                QJsonObject {
                    { "type", "updatedAt" }, { "data", QJsonObject { { "updatedAt", qint64(1688169600000) } } } },
                QJsonObject { { "type", "note" }, { "data", QJsonObject { { "note", QString(800, u'n') } } } } } },
        { "users", QJsonArray() } };
    return payload;
}

struct Sealed {
    UserId userId;
    ContentEncryptionKey cek = makeAESKey<ContentEncryptionKey>();
    QList<RawVaultObject> items;
    QList<QByteArray> plaintexts;

    static const Sealed& shared()
    {
        static const Sealed sealed = [] {
            Sealed made;
            const VaultUser owner(made.userId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"),
                VaultUser::PermissionOptions::owner);
            for (int i = 0; i < ItemCount; ++i) {
                VaultObject item(made.userId, VaultObjectId(), { owner }, DecryptedVaultRawObject(itemPayload(i)),
                    makeAESKey<AESKey>());
                made.plaintexts.append(item.decryptedVaultRawObject().plaintext());
                made.items.append(RawVaultObject::make(item, made.cek));
            }
            return made;
        }();
        return sealed;
    }

    QList<std::shared_ptr<VaultObject>> opened() const
    {
        QList<std::shared_ptr<VaultObject>> objects;
        for (const RawVaultObject& item : items) {
            objects.append(item.open(userId, cek));
        }
        return objects;
    }
};

void itemsOpen(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    for (auto _ : state) {
        for (const RawVaultObject& item : sealed.items) {
            benchmark::DoNotOptimize(item.open(sealed.userId, sealed.cek));
        }
    }
}
BENCHMARK(itemsOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The three steps of an item's opening: both AES-GCM opens, the payload read, the item built.
void itemsDecrypt(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    for (auto _ : state) {
        for (const RawVaultObject& item : sealed.items) {
            const auto& owned = std::get<SharePackage::Owned>(item.objKey().type());
            benchmark::DoNotOptimize(decrypt(decrypt(sealed.cek, owned.aes), item.encryptedData()));
        }
    }
}
BENCHMARK(itemsDecrypt)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void itemsPayloadRead(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    for (auto _ : state) {
        for (const QByteArray& plaintext : sealed.plaintexts) {
            benchmark::DoNotOptimize(DecryptedVaultRawObject::fromPlaintext(plaintext));
        }
    }
}
BENCHMARK(itemsPayloadRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void itemsBuild(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    QList<DecryptedVaultRawObject> payloads;
    for (const QByteArray& plaintext : sealed.plaintexts) {
        payloads.append(*DecryptedVaultRawObject::fromPlaintext(plaintext));
    }
    for (auto _ : state) {
        for (qsizetype i = 0; i < payloads.size(); ++i) {
            benchmark::DoNotOptimize(std::make_shared<VaultObject>(sealed.userId, sealed.items[i].credId(),
                sealed.items[i].users(), payloads[i], AESKey(QByteArray(32, 0))));
        }
    }
}
BENCHMARK(itemsBuild)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The summaries alone, as the cache makes them from the opened items.
void cacheSummaries(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    const auto objects = sealed.opened();
    for (auto _ : state) {
        for (const auto& object : objects) {
            benchmark::DoNotOptimize(VaultObjectCacheItem::make(*object, sealed.userId));
        }
    }
}
BENCHMARK(cacheSummaries)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A first open: the keychain holds no summaries of the user yet, so they are all written.
void cacheFirstWrite(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    const auto objects = sealed.opened();
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
        state.ResumeTiming();
        cache->replaceAllWithVaultObjects(objects, sealed.userId);
    }
}
BENCHMARK(cacheFirstWrite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Every later open: the keychain already holds these summaries, read and found equal.
void cacheUnchanged(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    const auto objects = sealed.opened();
    VaultObjectCache cache(std::make_shared<platform::MemoryKeychain>());
    cache.replaceAllWithVaultObjects(objects, sealed.userId);
    for (auto _ : state) {
        cache.replaceAllWithVaultObjects(objects, sealed.userId);
    }
}
BENCHMARK(cacheUnchanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A process's first open after a start: the summaries were written by an earlier run.
void cacheUnchangedNewProcess(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    const auto objects = sealed.opened();
    const auto keychain = std::make_shared<platform::MemoryKeychain>();
    VaultObjectCache(keychain).replaceAllWithVaultObjects(objects, sealed.userId);
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_shared<VaultObjectCache>(keychain);
        state.ResumeTiming();
        cache->replaceAllWithVaultObjects(objects, sealed.userId);
    }
}
BENCHMARK(cacheUnchangedNewProcess)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The home screen's read of one list from the stored summaries.
void cacheRead(benchmark::State& state)
{
    const Sealed& sealed = Sealed::shared();
    VaultObjectCache cache(std::make_shared<platform::MemoryKeychain>());
    cache.replaceAllWithVaultObjects(sealed.opened(), sealed.userId);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.favorites(sealed.userId));
    }
}
BENCHMARK(cacheRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
