#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <QByteArray>

#include "core/Foundation/PageWarmer.h"

namespace quillmar::vaultdownload {

class Placement;

// The opened base64 of a download's sealed values, side by side in one buffer which each value shares
// (holding a reference to it), instead of an allocation each: a vault's ciphertexts are nearly as large
// as its download, and one large buffer is backed by huge pages (`reserveAnswerBody`), where thousands
// of small ones each touch fresh pages. The buffer is freed with the last value that holds it; a value
// that is changed is copied out first, as any shared byte array is.
class SharedBytes {
public:
    // Room for the values of `text`: each string's bytes and a terminator take no more than the
    // string with its quotes. `placement` tells where the text being parsed stands in `text`.
    SharedBytes(std::string_view text, const Placement& placement);

    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    // The values take about three quarters of the room (base64 opened): the pages warmed past the
    // last one are given back rather than kept with the values for as long as the items are open.
    ~SharedBytes();

    // The bytes of the base64 string `written` (its characters as the answer has them, escapes and
    // all), decoded by the strict rule straight into the buffer, a piece at a time: a large value never
    // takes room of its own besides. `written` also tells how far through the answer the values are,
    // and so how much room the rest will take. Nothing when it is not base64.
    std::optional<QByteArray> holdBase64(std::string_view written);

private:
    // Where the values will likely end, had the rest of the answer as many per byte as the part read:
    // the room is an upper bound, which the values fill about three quarters of.
    qsizetype expectedEnd(std::string_view source) const;

    // Decodes into `out` a piece of `Piece` characters at a time, each by the strict rule ("=" only
    // at the very end), and gives the number of bytes written.
    std::optional<qsizetype> decodeBase64(std::string_view written, char* out);

    // The text of a string with its escapes read: only those that write a character of base64 are taken
    // (another never makes base64, and leaves the value to the tree decoder). Appends to `into`, and
    // stops once it holds `most` characters; `position` is where the next call goes on from.
    static bool unescapeBase64(std::string_view written, std::size_t& position, QByteArray& into, qsizetype most);

    std::string_view m_text;
    const Placement& m_placement;
    QByteArray m_buffer;
    // A piece of an escaped value, read before it is decoded.
    QByteArray m_unescaped;
    char* m_base = nullptr;
    QTypedArrayData<char>* m_header = nullptr;
    qsizetype m_used = 0;
    std::optional<PageWarmer> m_warmer;
};

} // namespace quillmar::vaultdownload
