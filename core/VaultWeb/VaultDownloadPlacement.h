#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace quillmar::vaultdownload {

// Pieces of the answer laid side by side in a text of their own: each piece's offset in that text
// (ascending, the first at 0) with its offset in the answer.
using Pieces = std::vector<std::pair<std::size_t, std::size_t>>;

// Where the text being parsed stands in the answer: the answer itself, or a copy of pieces of it (the
// outer text without its large lists, or a batch of a list's elements between brackets of its own).
// What is kept past the parse of a copy (the values' progress, the lists of users known) is placed in
// the answer by it, which outlives every copy.
class Placement {
public:
    void set(const char* parsed, std::size_t size, Pieces pieces)
    {
        m_parsed = parsed;
        m_size = size;
        m_pieces = std::move(pieces);
    }

    // The offset in the answer of a character of the parsed text, or one just past its end.
    std::optional<std::size_t> offsetOf(const char* position) const
    {
        if (position < m_parsed || position > m_parsed + m_size || m_pieces.empty()) {
            return std::nullopt;
        }
        const auto offset = std::size_t(position - m_parsed);
        auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
            [](std::size_t value, const Pieces::value_type& each) { return value < each.first; });
        --piece;
        return piece->second + (offset - piece->first);
    }

private:
    const char* m_parsed = nullptr;
    std::size_t m_size = 0;
    Pieces m_pieces;
};

} // namespace quillmar::vaultdownload
