#include "core/VaultWeb/VaultDownloadLayout.h"

#include <algorithm>

#include <simdjson.h>

namespace quillmar::vaultdownload {

std::optional<Layout> layoutOf(std::string_view text, const VaultDownloadReader::Batches& batches)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* position = begin;
    while (position != end && AnswerShape::isBlank(*position)) {
        ++position;
    }
    if (position == end || *position != '{') {
        return std::nullopt;
    }
    struct OpenList {
        const char* content;
        const char* batch;
        // Some element text since the last separator.
        bool filled = false;
        qsizetype separators = 0;
        Pieces batches;
    };
    struct Elided {
        const char* content;
        const char* end;
        Layout::BatchedList list;
    };
    std::optional<OpenList> list;
    std::vector<Elided> elided;
    std::size_t largestBatch = 0;
    const auto cut = [&list, &largestBatch, begin, &batches](const char* at) {
        const auto size = std::size_t(at - list->batch);
        largestBatch = std::max(largestBatch, size);
        list->batches.emplace_back(std::size_t(list->batch - begin), std::size_t(at - begin));
        list->batch = at + 1;
        return size <= std::size_t(batches.most);
    };
    int depth = 0;
    while (position != end) {
        const char c = *position;
        if (AnswerShape::isBlank(c)) {
            ++position;
            continue;
        }
        if (c == '"') {
            const char* close = AnswerShape::closingQuote(position + 1, end);
            position = close == end ? end : close + 1;
            if (list) {
                list->filled = true;
            }
            continue;
        }
        const char* at = position++;
        if (c == '{' || c == '[') {
            if (++depth == 2 && c == '[') {
                list = OpenList { position, position, false, 0, {} };
            } else if (list) {
                list->filled = true;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            if (depth == 2 && list) {
                if (list->separators > 0 && !list->filled) {
                    return std::nullopt;
                }
                if (at - list->content >= batches.size) {
                    if (!cut(at)) {
                        return std::nullopt;
                    }
                    const qsizetype elements = list->separators + (list->filled || list->separators > 0 ? 1 : 0);
                    elided.push_back({ list->content, at, { 0, elements, std::move(list->batches) } });
                }
                list.reset();
            } else if (list) {
                list->filled = true;
            }
            if (--depth == 0) {
                break;
            }
        } else if (c == ',' && depth == 2 && list) {
            if (!list->filled) {
                return std::nullopt;
            }
            ++list->separators;
            list->filled = false;
            if (at - list->batch >= batches.size && !cut(at)) {
                return std::nullopt;
            }
        } else if (list) {
            list->filled = true;
        }
    }
    if (elided.empty()) {
        return std::nullopt;
    }
    Layout layout;
    layout.largestBatch = largestBatch;
    std::size_t outerSize = text.size();
    for (const Elided& each : elided) {
        outerSize -= std::size_t(each.end - each.content);
    }
    if (outerSize > std::size_t(batches.most)) {
        return std::nullopt;
    }
    layout.outer.reserve(outerSize + simdjson::SIMDJSON_PADDING);
    const char* from = begin;
    for (Elided& each : elided) {
        layout.outerPieces.emplace_back(layout.outer.size(), std::size_t(from - begin));
        layout.outer.append(from, each.content);
        each.list.open = layout.outer.size() - 1;
        layout.lists.push_back(std::move(each.list));
        from = each.end;
    }
    layout.outerPieces.emplace_back(layout.outer.size(), std::size_t(from - begin));
    layout.outer.append(from, end);
    return layout;
}

} // namespace quillmar::vaultdownload
