#include "core/VaultWeb/VaultDownloadReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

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

// The opened base64 of a download's sealed values, side by side in one buffer which each value shares
// (holding a reference to it), instead of an allocation each: a vault's ciphertexts are nearly as large
// as its download, and one large buffer is backed by huge pages (`reserveAnswerBody`), where thousands
// of small ones each touch fresh pages. The buffer is freed with the last value that holds it; a value
// that is changed is copied out first, as any shared byte array is.
class SharedBytes {
public:
    // Room for the values of `text`: each string's bytes and a terminator take no more than the
    // string with its quotes.
    explicit SharedBytes(std::string_view text)
        : m_text(text)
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
        const auto textBegin = reinterpret_cast<std::uintptr_t>(m_text.data());
        const auto sourceBegin = reinterpret_cast<std::uintptr_t>(source.data());
        const std::uintptr_t read = sourceBegin + source.size() - textBegin;
        if (sourceBegin < textBegin || read == 0 || read > m_text.size()) {
            return m_buffer.size(); // unescaped elsewhere: no telling
        }
        const double readShare = double(read) / double(m_text.size());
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

class Reading {
public:
    Reading(ondemand::document& document, std::string_view text)
        : m_document(document)
        , m_shared(text)
    {
    }

    void readElement(ondemand::value element, GetVaultResponse& response)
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
            text = std::string_view(token.data(), std::size_t(take(m_document.current_location()) - token.data()));
        }
        while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos) {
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
        if (const auto known = m_users.find(text); known != m_users.end()) {
            return known->second;
        }
        try {
            QList<VaultUser> users = json::decode<QList<VaultUser>>(treeValue(text));
            m_users.emplace(text, users);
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

    ondemand::document& m_document;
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
    // simdjson indexes every structural character of the text, four bytes each, before it reads a
    // value: a text of small values ("[0,0,0…") would take four times its size. Such an answer, or one
    // nested deeper than an answer may, is left to the tree decoder, which parses it only within its
    // own budget (`QMJSONDecoder::TreeBudget`) and refuses it unparsed otherwise.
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
    const json::OptionsScope scope(QMJSONDecoder::options());
    try {
        ondemand::parser parser;
        ondemand::document document = take(parser.iterate(
            text->constData(), std::size_t(text->size()), std::size_t(text->size()) + simdjson::SIMDJSON_PADDING));
        Reading reading(document, std::string_view(text->constData(), size_t(text->size())));
        GetVaultResponse response;
        int vaultDataSeen = 0;
        for (auto field : take(document.get_object())) {
            ondemand::field member = take(std::move(field));
            const std::string_view key = memberKey(member);
            if (!isPlainKey(key)) {
                return std::nullopt;
            }
            if (key != "vaultData") {
                checkValue(member.value());
                continue;
            }
            if (++vaultDataSeen > 1) {
                return std::nullopt;
            }
            ondemand::value list = member.value();
            if (take(list.type()) != ondemand::json_type::array) {
                return std::nullopt;
            }
            ondemand::array elements = take(list.get_array());
            // Counted first, a quick pass over the list's structure, so that the list of items is
            // made once instead of growing, and copied, as they arrive.
            response.vaultData.reserve(qsizetype(take(elements.count_elements())));
            for (auto element : elements) {
                reading.readElement(take(std::move(element)), response);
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
