// Vault downloads cut in batches. The reader finds where a list's elements part with a scanner of its
// own and parses each batch apart from the rest: however small the batches, it must take and read
// exactly what it takes and reads when it parses the whole text at once. The first byte sets the
// batches' size, the rest is the answer.

#include <limits>

#include "core/Networking/AnswerShape.h"
#include "core/VaultWeb/VaultDownloadReader.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const qsizetype batchSize = data[0] % 64 + 1;
    const QByteArray answer = fuzz::bytes(data + 1, size - 1);
    const AnswerShape shape = AnswerShape::of(answer);
    constexpr qsizetype Unbounded = std::numeric_limits<qsizetype>::max();
    const std::optional<GetVaultResponse> whole = VaultDownloadReader::read(answer, shape, { Unbounded, Unbounded });
    const std::optional<GetVaultResponse> batched
        = VaultDownloadReader::read(answer, shape, { batchSize, qsizetype(64) << 20 });
    fuzz::require(whole.has_value() == batched.has_value(), "an answer read whole is one read in batches");
    if (!whole) {
        return 0;
    }
    fuzz::require(whole->vaultData == batched->vaultData, "batches read the items the whole text reads");
    fuzz::require(whole->undecodedIds == batched->undecodedIds, "batches carry the ids the whole text carries");
    return 0;
}
