// Sealing and opening a vault's items, and unwrapping its CEK with the RSA private key.

#include <vector>

#include <benchmark/benchmark.h>

#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"

using namespace quillmar;

namespace {

constexpr int ItemCount = 10000;
constexpr qsizetype ItemSize = 1024; // a login item's JSON with notes and history

QByteArray itemPayload(int index)
{
    QByteArray payload(ItemSize, 'x');
    payload.replace(0, 12, QByteArray::number(index).rightJustified(12, '0'));
    return payload;
}

void sealItems(benchmark::State& state)
{
    const auto itemKey = makeAESKey<AESKey>();
    std::vector<QByteArray> payloads;
    for (int i = 0; i < ItemCount; ++i) {
        payloads.push_back(itemPayload(i));
    }
    for (auto _ : state) {
        for (const QByteArray& payload : payloads) {
            benchmark::DoNotOptimize(encrypt(itemKey, payload, makeNonce()));
        }
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
    state.SetBytesProcessed(state.iterations() * ItemCount * ItemSize);
}
BENCHMARK(sealItems)->Unit(benchmark::kMillisecond);

void openItems(benchmark::State& state)
{
    const auto itemKey = makeAESKey<AESKey>();
    std::vector<GCMObject<QByteArray>> sealed;
    for (int i = 0; i < ItemCount; ++i) {
        sealed.push_back(encrypt(itemKey, itemPayload(i), makeNonce()));
    }
    for (auto _ : state) {
        for (const auto& item : sealed) {
            benchmark::DoNotOptimize(decrypt(itemKey, item));
        }
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
    state.SetBytesProcessed(state.iterations() * ItemCount * ItemSize);
}
BENCHMARK(openItems)->Unit(benchmark::kMillisecond);

// One unwrap as a vault session does it: read the UTF-16 PEM private key and decrypt the CEK.
void rsaUnwrap(benchmark::State& state)
{
    static const PEM::KeyPair pair = PEM::generateKeyPair();
    const auto cek = makeAESKey<ContentEncryptionKey>();
    const Encrypted<ContentEncryptionKey> wrapped = PEM::encrypt(pair.publicKey, cek);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PEM::decrypt(pair.privateKey, wrapped));
    }
}
BENCHMARK(rsaUnwrap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
