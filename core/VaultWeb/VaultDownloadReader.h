#pragma once

#include <optional>

#include <QByteArray>

#include "core/Networking/AnswerShape.h"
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
    // not an object, without "vaultData", with snake-case keys at the top, nested deeper than an
    // answer may be, with more structure than `indexBudget` allows, or with more than
    // `MostTreePieces` elements and lists of users the reader does not take itself (the tree decoder
    // parses those only within its own budget). `shape` is the answer's (`AnswerShape::of`), when the
    // caller has it already.
    static std::optional<GetVaultResponse> read(const QByteArray& answer);
    static std::optional<GetVaultResponse> read(const QByteArray& answer, const AnswerShape& shape);

    // The most memory the parser's index of an answer of `size` bytes may take: 16 MiB and an eighth
    // of the text, so one structural character in 32 bytes past the first four million. A download is
    // mostly base64, with some 60 structural characters to an item of about 3 KB; a text of small
    // values has one every byte or two. A download of smaller items passes it only so far: items of
    // 1 KB up to some 150 MB.
    static qint64 indexBudget(qsizetype size);
    static constexpr qint64 IndexBaseBudget = qint64(16) << 20;
    // The most pieces handed to the tree decoder one by one: elements the reader does not take (an
    // unaccepted share among them) and distinct lists of users. As many as the largest vault has items.
    static constexpr int MostTreePieces = 100'000;
};

} // namespace quillmar
