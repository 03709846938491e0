#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/VaultWeb/VaultDownloadPlacement.h"
#include "core/VaultWeb/VaultDownloadReader.h"

namespace quillmar::vaultdownload {

// The answer cut for reading in batches: its outer text, the answer less the elements of its large lists
// (each left as "[]"), and those lists' elements.
struct Layout {
    // A list of the answer's object whose elements are read a batch at a time.
    struct BatchedList {
        // Where its "[" stands in the outer text.
        std::size_t open = 0;
        // How many elements it holds.
        qsizetype elements = 0;
        // Each batch's bytes in the answer, [first, last): whole elements and the separators between them.
        Pieces batches;
    };

    std::string outer;
    Pieces outerPieces;
    std::vector<BatchedList> lists;
    std::size_t largestBatch = 0;

    const BatchedList* listAt(std::size_t outerOffset) const
    {
        const auto found = std::find_if(
            lists.begin(), lists.end(), [outerOffset](const BatchedList& list) { return list.open == outerOffset; });
        return found == lists.end() ? nullptr : &*found;
    }
};

// Finds the lists that are members of the answer's object and hold `batches.size` bytes or more, and
// cuts their elements into batches of at least that size at the separators between elements. The text
// is cut where a JSON parser reads it: outside strings, by the same rule for escaped quotes. The cuts
// need not be checked here: the outer text and every batch are parsed, and when each is well formed
// so is the answer, and every value reads as it does in the answer. Only two things are ruled out
// here, since the pieces would hide them: a separator after nothing ("[,1]", "[1,,2]") and one before
// the list's end ("[1,]"). Nothing for text the whole parse is to read: not an object, a batch or the
// outer text larger than `batches.most`, or no large list.
std::optional<Layout> layoutOf(std::string_view text, const VaultDownloadReader::Batches& batches);

} // namespace quillmar::vaultdownload
