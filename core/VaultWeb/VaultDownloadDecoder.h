#pragma once

#include <QByteArray>

#include "core/VaultWeb/VaultWebMessages.h"

namespace quillmar {

// Reads download answers ("get-all-vault-objects", "get-vault-object"): tens of megabytes for a large
// vault, almost all of it base64. When the build found simdjson, the answer is parsed once by it and
// the items are read straight from its document. Whatever that reading is not sure of goes through
// Qt's tree exactly as every other answer does, so the records, errors and log lines are always those
// of `GetVaultResponse::fromJson`: an element of another shape (a share not yet accepted, a value
// that is null or needs the lenient base64 reading) on its own, and a whole answer that simdjson
// refuses or whose keys the snake-case conversion would rename.
// Called under `QMJSONDecoder`'s options.
class VaultDownloadDecoder {
public:
    static GetVaultResponse decode(const QByteArray& answer);

    // Qt's tree alone: what `decode` gives where simdjson is missing.
    static GetVaultResponse decodeTree(const QByteArray& answer);

    static bool usesSimdjson();
};

} // namespace quillmar
