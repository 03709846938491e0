#pragma once

#include <optional>

#include <QByteArray>

#include "core/VaultWeb/VaultWebMessages.h"

namespace quillmar {

// Reads a download answer straight from its text, without building Qt's tree of the whole answer: a
// vault's download is tens of megabytes, almost all base64, and the tree cost several times the
// reading. The answer read is the one the tree decoder reads. An element in a form the reader does
// not take itself (an unaccepted share, a malformed or snake-case element) is handed, as its own
// text, to the element decoding the tree decoder uses, so its log lines and failures are the same.
class VaultDownloadReader {
public:
    // The answer, or nothing when the text as a whole is for the tree decoder to judge: malformed or
    // not an object, without "vaultData", with snake-case keys at the top.
    static std::optional<GetVaultResponse> read(const QByteArray& answer);
};

} // namespace quillmar
