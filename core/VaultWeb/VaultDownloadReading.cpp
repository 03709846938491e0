#include "core/VaultWeb/VaultDownloadReading.h"

#include <algorithm>

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/VaultDownloadReader.h"
#include "core/VaultWeb/VaultDownloadSealedValues.h"

namespace quillmar::vaultdownload {

Reading::Reading(std::string_view text)
    : m_text(text)
    , m_shared(text, m_placement)
{
}

void Reading::parsing(std::string_view parsed, Pieces pieces)
{
    m_placement.set(parsed.data(), parsed.size(), std::move(pieces));
}

void Reading::readElement(ondemand::value element, ondemand::document& document, GetVaultResponse& response)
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

std::optional<RawVaultObject> Reading::readObject(ondemand::value element, ondemand::json_type type)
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

std::optional<QList<VaultUser>> Reading::usersValue(ondemand::value value)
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

QJsonValue Reading::treeValue(std::string_view text)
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

} // namespace quillmar::vaultdownload
