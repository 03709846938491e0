#pragma once

#include <concepts>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonValue>

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/AnswerShape.h"

namespace quillmar {

// The decoder of every answer of the web service: keys arrive in snake case and are matched in camel
// case ("user_id" fills `userId`; keys without underscores match unchanged), dates are milliseconds
// since 1970, and bytes are base64 with characters outside the alphabet (line breaks, blanks)
// skipped. Text that still is not base64 fails with "Failed to decode Base64 data".
// An answer's shape is checked before anything is made of it: one that nests deeper than
// `MostNesting`, or whose tree would take more than `TreeBudget`, fails with a `DecodingError`
// without being parsed.
class QMJSONDecoder {
public:
    // The largest answer read on the thread that awaits it; a larger one is read on a worker thread
    // (`NetworkingClient`, `WebRequestPerformer`). The costliest texts (strings opening with U+FEFF,
    // blanks and a stray byte after the value) take Qt's parser some 50 ms a megabyte, and the awaiting
    // thread is the window's and the browser bridges'. Below it, the few milliseconds an answer costs
    // at most are cheaper than the wait for another thread and the event that brings its result back.
    static constexpr qsizetype LargestReadInPlace = qsizetype(256) << 10;

    // Takes the answer's text: one handed over (moved in) is let go once the tree has its own copy.
    template <typename T> static T decode(QByteArray bytes)
    {
        const AnswerShape shape = AnswerShape::of(bytes);
        checkNesting(shape);
        // An answer may read itself straight from its text; it hands back nothing for whatever it
        // leaves to the tree below, which stays the rule for every answer.
        if constexpr (requires {
                          {
                              T::fromAnswerText(bytes, shape)
                              } -> std::same_as<std::optional<T>>;
                      }) {
            if (std::optional<T> read = T::fromAnswerText(bytes, shape)) {
                return std::move(*read);
            }
        }
        return decodeTree<T>(std::move(bytes), shape);
    }

    template <typename T> static T decodeTree(QByteArray bytes)
    {
        const AnswerShape shape = AnswerShape::of(bytes);
        return decodeTree<T>(std::move(bytes), shape);
    }

    template <typename T> static T decodeTree(QByteArray bytes, const AnswerShape& shape)
    {
        const QJsonValue value = parse(std::move(bytes), shape);
        const json::OptionsScope scope(options());
        return json::decode<T>(value);
    }

    // Qt's tree of an answer (or of a piece of one), its snake-case keys renamed; its shape is checked
    // first, as `decode` does.
    static QJsonValue parse(QByteArray bytes);
    static QJsonValue parse(QByteArray bytes, const AnswerShape& shape);

    // The deepest nesting an answer may have. The service's answers nest a few levels (a download's
    // item key is five deep); Qt and simdjson would go to 1,024, and the decoders recurse as deep.
    static constexpr int MostNesting = 64;
    // Throws when the answer nests deeper than `MostNesting`.
    static void checkNesting(const AnswerShape& shape);

    // The most memory Qt's tree of a text of `shape` takes, renamed keys included, under the
    // programs' allocator: an upper bound of what bench/AnswerMemoryBench --calibrate measures, within
    // some tenth of it for the costliest shapes (a list of zeros, of small objects). A container takes
    // 160 bytes, an element of a list 52 (a long list's room grows by copying), a member of an object
    // 32, a string's bytes two and a half times over, and all of it twice when a key may be renamed.
    static qint64 treeCost(const AnswerShape& shape);
    // The most tree an answer may make, whatever its size. An answer's own text is at most its
    // request's limit, so receiving and decoding one takes at most its limit and some 100 MB more. A
    // text of strings (base64, ids) makes a tree of some twice its size, a list of small records some
    // three to seven times, a list of zeros over twenty: such a list passes the budget from 4 MB on.
    static constexpr qint64 TreeBudget = qint64(96) << 20;

    // False only when no key of the text can hold an underscore, so the conversion would rename
    // nothing: the text has no underscore and no backslash-u escape (which could write one). A vault
    // download is tens of megabytes of base64 and ids, and walking its whole tree for keys cost a
    // tenth of reading it.
    static bool mayHoldSnakeCaseKey(const QByteArray& bytes);

    static json::CodingOptions options();
};

} // namespace quillmar
