#include "core/VaultWeb/VaultDownloadReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/PageWarmer.h"
#include "core/Networking/AnswerBody.h"
#include "core/Networking/QMJSONDecoder.h"

namespace quillmar {

namespace {

namespace ondemand = simdjson::ondemand;

// Thrown for text the tree decoder is to judge as a whole; it never leaves `read`.
struct LeftToTreeDecoder { };

template <typename T> T take(simdjson::simdjson_result<T>&& result)
{
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS) {
        throw LeftToTreeDecoder {};
    }
    return value;
}

QByteArray viewBytes(std::string_view text)
{
    return QByteArray::fromRawData(text.data(), qsizetype(text.size()));
}

// A member's name. Read in place where it holds no escape, as every name of a download does: the
// parser writes each name it unescapes into a buffer of its own, which is kept until the whole text is
// read, and a download of small items has a dozen names for every half kilobyte.
std::string_view memberKey(ondemand::field& member)
{
    const char* const characters = member.key().raw();
    const char* position = characters;
    // The text is the parser's, which found the name's closing quote: a name without a backslash
    // ends at the first quote.
    while (*position != '"' && *position != '\\') {
        ++position;
    }
    if (*position == '"') {
        return std::string_view(characters, std::size_t(position - characters));
    }
    return take(member.unescaped_key());
}

// Reads every value it is given to the end, so that text the tree decoder would reject is never
// taken here because it sat in a value the download does not use.
void checkValue(ondemand::value value)
{
    switch (take(value.type())) {
    case ondemand::json_type::object:
        for (auto field : take(value.get_object())) {
            ondemand::field member = take(std::move(field));
            memberKey(member);
            checkValue(member.value());
        }
        break;
    case ondemand::json_type::array:
        for (auto element : take(value.get_array())) {
            checkValue(take(std::move(element)));
        }
        break;
    case ondemand::json_type::string:
        take(value.get_string());
        break;
    case ondemand::json_type::number:
        take(value.get_number());
        break;
    case ondemand::json_type::boolean:
        take(value.get_bool());
        break;
    case ondemand::json_type::null:
        if (!take(value.is_null())) {
            throw LeftToTreeDecoder {};
        }
        break;
    }
}

// The characters between a string value's quotes, as written (escapes and all).
std::string_view writtenCharacters(ondemand::value& value)
{
    std::string_view token = value.raw_json_token();
    while (!token.empty() && token.back() != '"') {
        token.remove_suffix(1);
    }
    return token.substr(1, token.size() >= 2 ? token.size() - 2 : 0);
}

// A string's characters: in place when it holds no escape (base64 and ids never need one), else
// unescaped. Nothing when the value is no string; it is then still read to its end.
std::optional<std::string_view> stringValue(ondemand::value value)
{
    if (take(value.type()) != ondemand::json_type::string) {
        checkValue(value);
        return std::nullopt;
    }
    const std::string_view characters = writtenCharacters(value);
    if (characters.find('\\') == std::string_view::npos) {
        take(value.get_raw_json_string());
        return characters;
    }
    return take(value.get_string());
}

// A string's characters as written, escapes and all, read past without being unescaped (which would
// copy it into the parser's own buffer). Nothing when the value is no string; it is then still read
// to its end.
std::optional<std::string_view> writtenString(ondemand::value value)
{
    if (take(value.type()) != ondemand::json_type::string) {
        checkValue(value);
        return std::nullopt;
    }
    const std::string_view characters = writtenCharacters(value);
    take(value.get_raw_json_string());
    return characters;
}

// The text of a string with its escapes read: only those that write a character of base64 are taken
// (another never makes base64, and leaves the value to the tree decoder). Appends to `into`, and
// stops once it holds `most` characters; `position` is where the next call goes on from.
bool unescapeBase64(std::string_view written, std::size_t& position, QByteArray& into, qsizetype most)
{
    while (into.size() < most && position < written.size()) {
        const char c = written[position];
        if (c != '\\') {
            into.append(c);
            ++position;
            continue;
        }
        if (position + 1 >= written.size()) {
            return false;
        }
        const char escaped = written[position + 1];
        if (escaped == '/' || escaped == '\\' || escaped == '"') {
            into.append(escaped);
            position += 2;
            continue;
        }
        if (escaped != 'u' || position + 6 > written.size()) {
            return false;
        }
        int code = 0;
        for (std::size_t digit = position + 2; digit < position + 6; ++digit) {
            const int value = json::hexDigit(written[digit]);
            if (value < 0) {
                return false;
            }
            code = code * 16 + value;
        }
        if (code >= 0x80) {
            return false;
        }
        into.append(char(code));
        position += 6;
    }
    return true;
}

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

// The opened base64 of a download's sealed values, side by side in one buffer which each value shares
// (holding a reference to it), instead of an allocation each: a vault's ciphertexts are nearly as large
// as its download, and one large buffer is backed by huge pages (`reserveAnswerBody`), where thousands
// of small ones each touch fresh pages. The buffer is freed with the last value that holds it; a value
// that is changed is copied out first, as any shared byte array is.
class SharedBytes {
public:
    // Room for the values of `text`: each string's bytes and a terminator take no more than the
    // string with its quotes. `placement` tells where the text being parsed stands in `text`.
    SharedBytes(std::string_view text, const Placement& placement)
        : m_text(text)
        , m_placement(placement)
    {
        const auto textSize = qsizetype(text.size());
        reserveAnswerBody(m_buffer, textSize + 1);
        m_buffer.resize(textSize + 1);
        // Taken while the buffer is this object's alone: later calls to data() would copy it.
        m_base = m_buffer.data();
        m_header = m_buffer.data_ptr().d_ptr();
        m_warmer.emplace(m_base, m_buffer.size());
    }

    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    // The values take about three quarters of the room (base64 opened): the pages warmed past the
    // last one are given back rather than kept with the values for as long as the items are open.
    ~SharedBytes() { m_warmer->stopAndGiveBackPast(m_used); }

    // The bytes of the base64 string `written` (its characters as the answer has them, escapes and
    // all), decoded by the strict rule straight into the buffer, a piece at a time: a large value never
    // takes room of its own besides. `written` also tells how far through the answer the values are,
    // and so how much room the rest will take. Nothing when it is not base64.
    std::optional<QByteArray> holdBase64(std::string_view written)
    {
        // Four characters make three bytes at most, and one more byte ends them.
        const auto most = qsizetype(written.size() / 4 * 3 + 3);
        QByteArray apart;
        char* at = nullptr;
        if (m_header && m_used + most + 1 <= m_buffer.size()) {
            at = m_base + m_used;
        } else {
            apart.resize(most + 1);
            at = apart.data();
        }
        const std::optional<qsizetype> size = decodeBase64(written, at);
        if (!size) {
            return std::nullopt;
        }
        // Byte arrays end in a zero byte, which callers may count on.
        at[*size] = '\0';
        if (!apart.isNull()) {
            apart.resize(*size);
            return apart;
        }
        m_used += *size + 1;
        m_warmer->reached(m_used, expectedEnd(written));
        m_header->ref();
        return QByteArray(QByteArray::DataPointer(m_header, at, *size));
    }

private:
    // Where the values will likely end, had the rest of the answer as many per byte as the part read:
    // the room is an upper bound, which the values fill about three quarters of.
    qsizetype expectedEnd(std::string_view source) const
    {
        const std::optional<std::size_t> read = m_placement.offsetOf(source.data() + source.size());
        if (!read || *read == 0 || *read > m_text.size()) {
            return m_buffer.size(); // unescaped elsewhere: no telling
        }
        const double readShare = double(*read) / double(m_text.size());
        return std::min(m_buffer.size(), qsizetype(double(m_used) / readShare));
    }

    // Decodes into `out` a piece of `Piece` characters at a time, each by the strict rule ("=" only
    // at the very end), and gives the number of bytes written.
    std::optional<qsizetype> decodeBase64(std::string_view written, char* out)
    {
        static constexpr qsizetype Piece = 64 * 1024;
        static_assert(Piece % 4 == 0, "pieces of whole groups");
        const bool escaped = written.find('\\') != std::string_view::npos;
        qsizetype size = 0;
        std::size_t position = 0;
        do {
            QByteArrayView piece;
            if (escaped) {
                m_unescaped.clear();
                if (!unescapeBase64(written, position, m_unescaped, Piece)) {
                    return std::nullopt;
                }
                piece = m_unescaped;
            } else {
                const std::string_view part = written.substr(position, std::size_t(Piece));
                piece = QByteArrayView(part.data(), qsizetype(part.size()));
                position += part.size();
            }
            if (position < written.size() && piece.contains('=')) {
                return std::nullopt;
            }
            const std::optional<QByteArray> bytes = json::decodeStrictBase64(piece);
            if (!bytes) {
                return std::nullopt;
            }
            std::memcpy(out + size, bytes->constData(), std::size_t(bytes->size()));
            size += bytes->size();
        } while (position < written.size());
        return size;
    }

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

// Keys the tree decoder would rename (snake case) leave the element to it.
bool isPlainKey(std::string_view key)
{
    return key.find('_') == std::string_view::npos;
}

// One element's sealed value ({"encryptedData", "nonce", "extraAuthenticatedData"?}) in the form
// the tree decoder accepts without a word; nothing for any other form.
template <typename Plain> std::optional<GCMObject<Plain>> sealedValue(ondemand::value value, SharedBytes& shared)
{
    if (take(value.type()) != ondemand::json_type::object) {
        checkValue(value);
        return std::nullopt;
    }
    std::optional<QByteArray> encryptedData;
    std::optional<QByteArray> nonce;
    std::optional<QByteArray> extraAuthenticatedData;
    bool plain = true;
    int extraAuthenticatedDataSeen = 0;
    const auto readBytes = [&plain, &shared](ondemand::value member, std::optional<QByteArray>& into) {
        const std::optional<std::string_view> text = writtenString(member);
        std::optional<QByteArray> bytes = text ? shared.holdBase64(*text) : std::nullopt;
        plain = plain && bytes && !into;
        into = std::move(bytes);
    };
    for (auto field : take(value.get_object())) {
        ondemand::field member = take(std::move(field));
        const std::string_view key = memberKey(member);
        plain = plain && isPlainKey(key);
        if (key == "encryptedData") {
            readBytes(member.value(), encryptedData);
        } else if (key == "nonce") {
            readBytes(member.value(), nonce);
        } else if (key == "extraAuthenticatedData") {
            plain = plain && ++extraAuthenticatedDataSeen == 1;
            // Null reads as absent, as it does for every optional key.
            if (!take(member.value().is_null())) {
                readBytes(member.value(), extraAuthenticatedData);
            }
        } else {
            checkValue(member.value());
        }
    }
    if (!plain || !encryptedData || !nonce) {
        return std::nullopt;
    }
    return GCMObject<Plain>(std::move(*encryptedData), Nonce(std::move(*nonce)), std::move(extraAuthenticatedData));
}

// An item key sealed under the CEK ({"aes": …}); an unaccepted share ("rsa" only) is left to the
// tree decoder, which also logs why the AES form did not read.
std::optional<SharePackage> sharePackageValue(ondemand::value value, SharedBytes& shared)
{
    if (take(value.type()) != ondemand::json_type::object) {
        checkValue(value);
        return std::nullopt;
    }
    std::optional<GCMObject<AESKey>> aes;
    bool plain = true;
    bool aesSeen = false;
    for (auto field : take(value.get_object())) {
        ondemand::field member = take(std::move(field));
        const std::string_view key = memberKey(member);
        plain = plain && isPlainKey(key);
        if (key == "aes") {
            plain = plain && !aesSeen;
            aesSeen = true;
            aes = sealedValue<AESKey>(member.value(), shared);
        } else {
            checkValue(member.value());
        }
    }
    if (!plain || !aes) {
        return std::nullopt;
    }
    return SharePackage(std::move(*aes));
}

// A list of the answer's object whose elements are read a batch at a time.
struct BatchedList {
    // Where its "[" stands in the outer text.
    std::size_t open = 0;
    // How many elements it holds.
    qsizetype elements = 0;
    // Each batch's bytes in the answer, [first, last): whole elements and the separators between them.
    Pieces batches;
};

// The answer cut for reading in batches: its outer text, the answer less the elements of its large lists
// (each left as "[]"), and those lists' elements.
struct Layout {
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
        BatchedList list;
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

class Reading {
public:
    explicit Reading(std::string_view text)
        : m_text(text)
        , m_shared(text, m_placement)
    {
    }

    // The text parsed from now on: a copy of `pieces` of the answer (see `Placement`).
    void parsing(std::string_view parsed, Pieces pieces)
    {
        m_placement.set(parsed.data(), parsed.size(), std::move(pieces));
    }

    // Reads `element` of `document` into `response`.
    void readElement(ondemand::value element, ondemand::document& document, GetVaultResponse& response)
    {
        const std::string_view token = element.raw_json_token();
        const ondemand::json_type type = take(element.type());
        if (std::optional<RawVaultObject> object = readObject(element, type)) {
            response.vaultData.append(std::move(*object));
            return;
        }
        // The element is read to its end by now. A list or an object runs to where the document
        // stands; any other value is its one token.
        std::string_view text = token;
        if (type == ondemand::json_type::object || type == ondemand::json_type::array) {
            text = std::string_view(token.data(), std::size_t(take(document.current_location()) - token.data()));
        }
        while (!text.empty() && AnswerShape::isBlank(text.back())) {
            text.remove_suffix(1);
        }
        GetVaultResponse::appendElement(response, treeValue(text));
    }

private:
    std::optional<RawVaultObject> readObject(ondemand::value element, ondemand::json_type type)
    {
        if (type != ondemand::json_type::object) {
            checkValue(element);
            return std::nullopt;
        }
        std::optional<std::string_view> credId;
        std::optional<QList<VaultUser>> users;
        std::optional<SharePackage> objKey;
        std::optional<GCMObject<QByteArray>> encryptedData;
        bool plain = true;
        int seen[4] = {};
        for (auto field : take(element.get_object())) {
            ondemand::field member = take(std::move(field));
            const std::string_view key = memberKey(member);
            plain = plain && isPlainKey(key);
            if (key == "credId") {
                ++seen[0];
                credId = stringValue(member.value());
            } else if (key == "users") {
                ++seen[1];
                users = usersValue(member.value());
            } else if (key == "objKey") {
                ++seen[2];
                objKey = sharePackageValue(member.value(), m_shared);
            } else if (key == "encryptedData") {
                ++seen[3];
                encryptedData = sealedValue<QByteArray>(member.value(), m_shared);
            } else {
                checkValue(member.value());
            }
        }
        const bool eachOnce = std::all_of(std::begin(seen), std::end(seen), [](int count) { return count == 1; });
        if (!plain || !eachOnce || !credId || !users || !objKey || !encryptedData) {
            return std::nullopt;
        }
        const auto id = json::idFromText(QString::fromUtf8(credId->data(), qsizetype(credId->size())));
        if (!id) {
            return std::nullopt;
        }
        return RawVaultObject(VaultObjectId(*id), std::move(*users), std::move(*objKey), std::move(*encryptedData));
    }

    // Who holds an item, decoded by the tree decoder from the list's text. In a vault most items
    // are held by the same people, so each distinct text is decoded once and its list shared.
    std::optional<QList<VaultUser>> usersValue(ondemand::value value)
    {
        if (take(value.type()) != ondemand::json_type::array) {
            checkValue(value);
            return std::nullopt;
        }
        ondemand::array list = take(value.get_array());
        const std::string_view text = take(list.raw_json());
        // Kept by the same text in the answer, which outlives the batch the list was read from.
        const std::optional<std::size_t> at = m_placement.offsetOf(text.data());
        if (!at) {
            throw LeftToTreeDecoder {};
        }
        const std::string_view inAnswer(m_text.data() + *at, text.size());
        if (const auto known = m_users.find(inAnswer); known != m_users.end()) {
            return known->second;
        }
        try {
            QList<VaultUser> users = json::decode<QList<VaultUser>>(treeValue(text));
            m_users.emplace(inAnswer, users);
            return users;
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }

    // A piece of the answer as the tree decoder has it: parsed by Qt, keys converted where it would.
    // The pieces are counted: each costs a parse of its own, and most a log line, so an answer of
    // more than `MostTreePieces` is left to the tree decoder whole, which refuses a large one.
    QJsonValue treeValue(std::string_view text)
    {
        if (++m_treePieces > VaultDownloadReader::MostTreePieces) {
            throw LeftToTreeDecoder {};
        }
        try {
            // Checked as an answer is: a piece that nests too deep or holds too many values is
            // refused before Qt parses it.
            return QMJSONDecoder::parse(viewBytes(text));
        } catch (const DecodingError&) {
            // Text Qt rejects fails the whole answer there.
            throw LeftToTreeDecoder {};
        }
    }

    std::string_view m_text;
    Placement m_placement;
    SharedBytes m_shared;
    std::unordered_map<std::string_view, QList<VaultUser>> m_users;
    int m_treePieces = 0;
};

} // namespace

static_assert(AnswerBodySlack >= qsizetype(simdjson::SIMDJSON_PADDING), "answers are read in place");

std::optional<GetVaultResponse> VaultDownloadReader::read(const QByteArray& answer)
{
    return read(answer, AnswerShape::of(answer));
}

qint64 VaultDownloadReader::indexBudget(qsizetype size)
{
    return IndexBaseBudget + IndexBytesPerStructural * (qint64(size) / BytesPerStructural);
}

std::optional<GetVaultResponse> VaultDownloadReader::read(const QByteArray& answer, const AnswerShape& shape)
{
    return read(answer, shape, ItemBatches);
}

std::optional<GetVaultResponse> VaultDownloadReader::read(
    const QByteArray& answer, const AnswerShape& shape, const Batches& batches)
{
    // simdjson indexes every structural character of the text, four bytes each, before it reads a
    // value: a text of small values ("[0,0,0…") would take four times its size. Such an answer, or one
    // nested deeper than an answer may, is left to the tree decoder, which parses it only within its
    // own budget (`QMJSONDecoder::TreeBudget`) and refuses it unparsed otherwise. The budget holds for
    // the whole text, which is indexed at once when it cannot be read in batches.
    if (shape.depth > QMJSONDecoder::MostNesting) {
        return std::nullopt;
    }
    if (const qint64 index = IndexBytesPerStructural * qint64(shape.structurals); index > indexBudget(answer.size())) {
        QMLogger::vault().error(u"The download of %{public}ld bytes holds %{public}ld structural characters, more than "
                                u"its reader indexes (%{public}ld MiB of index for at most %{public}ld MiB): left to "
                                u"the tree decoder",
            { qint64(answer.size()), qint64(shape.structurals), index >> 20, indexBudget(answer.size()) >> 20 });
        return std::nullopt;
    }
    // The parser reads up to its padding past the text's end: in place when the buffer has that much
    // room (the transport leaves it), else from a copy.
    QByteArray copy;
    const QByteArray* text = &answer;
    if (answer.capacity() - answer.size() < qsizetype(simdjson::SIMDJSON_PADDING)) {
        copy.reserve(answer.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        copy.append(answer);
        text = &copy;
    }
    const std::string_view whole(text->constData(), std::size_t(text->size()));
    const json::OptionsScope scope(QMJSONDecoder::options());
    try {
        // The answer's object is parsed without the elements of its large lists, which are parsed a
        // batch at a time: the index is that of a batch, not of the whole answer (400 MB for a download
        // of small items at its limit).
        const std::optional<Layout> layout = layoutOf(whole, batches);
        const std::string_view outer = layout ? std::string_view(layout->outer) : whole;
        Reading reading(whole);
        const Pieces outerPieces = layout ? layout->outerPieces : Pieces { { 0, 0 } };
        reading.parsing(outer, outerPieces);
        ondemand::parser parser;
        ondemand::document document = take(parser.iterate(outer.data(), outer.size(),
            layout ? layout->outer.capacity() : std::size_t(text->size()) + simdjson::SIMDJSON_PADDING));

        ondemand::parser batchParser;
        std::string batchText;
        if (layout) {
            if (batchParser.allocate(layout->largestBatch + 2) != simdjson::SUCCESS) {
                throw LeftToTreeDecoder {};
            }
            batchText.reserve(layout->largestBatch + 2 + simdjson::SIMDJSON_PADDING);
        }
        // Each batch's elements between brackets, as a list of their own.
        const auto readBatches = [&](const BatchedList& list, const auto& readList) {
            for (const auto& [first, last] : list.batches) {
                batchText.assign(1, '[');
                batchText.append(whole.substr(first, last - first));
                batchText.push_back(']');
                reading.parsing(batchText, { { 0, first - 1 } });
                ondemand::document batch
                    = take(batchParser.iterate(batchText.data(), batchText.size(), batchText.capacity()));
                ondemand::array elements = take(batch.get_array());
                readList(elements, batch);
                if (batch.current_location().error() != simdjson::OUT_OF_BOUNDS) {
                    throw LeftToTreeDecoder {};
                }
            }
            reading.parsing(outer, outerPieces);
        };

        GetVaultResponse response;
        int vaultDataSeen = 0;
        for (auto field : take(document.get_object())) {
            ondemand::field member = take(std::move(field));
            const std::string_view key = memberKey(member);
            if (!isPlainKey(key)) {
                return std::nullopt;
            }
            ondemand::value value = member.value();
            const BatchedList* batched
                = layout ? layout->listAt(std::size_t(value.raw_json_token().data() - outer.data())) : nullptr;
            if (key != "vaultData") {
                checkValue(value);
                if (batched) {
                    readBatches(*batched, [](ondemand::array& elements, ondemand::document&) {
                        for (auto element : elements) {
                            checkValue(take(std::move(element)));
                        }
                    });
                }
                continue;
            }
            if (++vaultDataSeen > 1) {
                return std::nullopt;
            }
            if (take(value.type()) != ondemand::json_type::array) {
                return std::nullopt;
            }
            ondemand::array elements = take(value.get_array());
            const auto readList = [&reading, &response](ondemand::array& list, ondemand::document& in) {
                for (auto element : list) {
                    reading.readElement(take(std::move(element)), in, response);
                }
            };
            // Counted first, so that the list of items is made once instead of growing, and copied,
            // as they arrive: by the cut when it is read in batches, else by a quick pass over the
            // list's structure.
            if (batched) {
                response.vaultData.reserve(batched->elements);
                readList(elements, document);
                readBatches(*batched, readList);
            } else {
                response.vaultData.reserve(qsizetype(take(elements.count_elements())));
                readList(elements, document);
            }
        }
        // Anything after the answer's object is for the tree decoder to reject.
        if (vaultDataSeen != 1 || document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
            return std::nullopt;
        }
        return response;
    } catch (const LeftToTreeDecoder&) {
        return std::nullopt;
    }
}

} // namespace quillmar
