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
// Its pieces are in namespace `vaultdownload`: the cut into batches (`layoutOf`), the elements
// (`Reading`), their sealed values and the buffer their base64 opens into (`SharedBytes`).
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

    // How the lists of the answer's object are read: a list of `size` bytes or more a batch of whole
    // elements at a time, each batch of at least `size` bytes copied between brackets of its own and
    // indexed alone, so that the parser's index is a batch's and not the whole answer's. An answer with
    // a batch larger than `most` (an item of tens of megabytes), or whose text besides those lists is,
    // is indexed whole.
    struct Batches {
        qsizetype size;
        qsizetype most;
    };
    static constexpr Batches ItemBatches { qsizetype(16) << 20, qsizetype(64) << 20 };
    static std::optional<GetVaultResponse> read(
        const QByteArray& answer, const AnswerShape& shape, const Batches& batches);

    // The most memory the parser's index of an answer of `size` bytes may take: 16 MiB, and four bytes
    // (an entry of the index) for every `BytesPerStructural` bytes of the text. It is sized by the
    // densest download a real vault makes: items of half a kilobyte as the service writes them (absent
    // values as null) have some 70 structural characters each, one in seven bytes, and each further
    // holder of an item adds a record of some 17 in 110 bytes; a download of them at its limit
    // (768 MiB) indexes in some 400 MiB when it is indexed whole (read in batches, it takes one batch's
    // index). A text of small values, one structural character every byte or two, would take twice its
    // size and more; it is refused, and the refusal is logged with its counts. The budget holds for the
    // whole text whether it is read in batches or not, so that what is read does not hang on the cut.
    static qint64 indexBudget(qsizetype size);
    static constexpr qint64 IndexBytesPerStructural = 4;
    static constexpr qint64 BytesPerStructural = 6;
    static constexpr qint64 IndexBaseBudget = qint64(16) << 20;
    // The most pieces handed to the tree decoder one by one: elements the reader does not take (an
    // unaccepted share among them) and distinct lists of users. As many as the largest vault has items.
    static constexpr int MostTreePieces = 100'000;
};

} // namespace quillmar
