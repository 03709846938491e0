// Vault downloads as the service may send them. The reader that works on the answer's text must
// read exactly what the tree decoder reads, or leave the answer to it.

#include "core/Foundation/DecodingError.h"
#include "core/Networking/QMJSONDecoder.h"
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
    const QByteArray answer = fuzz::bytes(data, size);
    const std::optional<GetVaultResponse> read = VaultDownloadReader::read(answer);
    if (!read) {
        return 0;
    }
    std::optional<GetVaultResponse> tree;
    try {
        tree = QMJSONDecoder::decodeTree<GetVaultResponse>(answer);
    } catch (const DecodingError&) {
    }
    fuzz::require(tree.has_value(), "an answer the reader takes is one the tree decoder takes");
    fuzz::require(read->vaultData == tree->vaultData, "the reader reads the items the tree decoder reads");
    fuzz::require(read->undecodedIds == tree->undecodedIds, "the reader carries the ids the tree decoder carries");
    return 0;
}
