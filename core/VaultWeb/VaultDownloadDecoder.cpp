#include "core/VaultWeb/VaultDownloadDecoder.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#ifdef QUILLMAR_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/WebRequestPerformer.h"

namespace quillmar {

#ifdef QUILLMAR_HAVE_SIMDJSON

namespace vault_download_decoder {

static_assert(WebRequestPerformer::AnswerTailRoom >= qsizetype(simdjson::SIMDJSON_PADDING));

using simdjson::dom::element;
using simdjson::dom::object;

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Whether the snake-case conversion of answers would rename any key: such an answer is left whole to
// the tree path, which converts it.
bool hasRenamedKey(element value)
{
    if (object members; value.get(members) == simdjson::SUCCESS) {
        for (const auto field : members) {
            if (field.key.find('_') != std::string_view::npos) {
                const QString key = text(field.key);
                if (json::camelCaseFromSnakeCase(key) != key) {
                    return true;
                }
            }
            if (hasRenamedKey(field.value)) {
                return true;
            }
        }
    } else if (simdjson::dom::array elements; value.get(elements) == simdjson::SUCCESS) {
        for (const element item : elements) {
            if (hasRenamedKey(item)) {
                return true;
            }
        }
    }
    return false;
}

// The members a record reads, each found once: a repeated key is left to the tree path, where Qt
// decides which one counts.
template <std::size_t N>
bool findMembers(object members, const std::string_view (&keys)[N], element (&found)[N], bool (&present)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        present[i] = false;
    }
    for (const auto field : members) {
        for (std::size_t i = 0; i < N; ++i) {
            if (field.key == keys[i]) {
                if (present[i]) {
                    return false;
                }
                present[i] = true;
                found[i] = field.value;
            }
        }
    }
    return true;
}

std::optional<std::string_view> stringOf(element value)
{
    std::string_view result;
    if (value.get(result) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return result;
}

std::optional<QByteArray> base64Of(element value)
{
    const auto encoded = stringOf(value);
    if (!encoded) {
        return std::nullopt;
    }
    return json::decodePaddedBase64(QByteArrayView(encoded->data(), qsizetype(encoded->size())));
}

std::optional<LowercaseUUID> idOf(element value)
{
    const auto encoded = stringOf(value);
    if (!encoded) {
        return std::nullopt;
    }
    return json::idFromText(text(*encoded));
}

// "encryptedData", "nonce" and an optional "extraAuthenticatedData", all plain base64.
template <typename Plain> std::optional<GCMObject<Plain>> sealedOf(element value)
{
    static constexpr std::string_view keys[] { "encryptedData", "nonce", "extraAuthenticatedData" };
    object members;
    element found[3];
    bool present[3];
    if (value.get(members) != simdjson::SUCCESS || !findMembers(members, keys, found, present) || !present[0]
        || !present[1]) {
        return std::nullopt;
    }
    auto encryptedData = base64Of(found[0]);
    auto nonce = base64Of(found[1]);
    if (!encryptedData || !nonce) {
        return std::nullopt;
    }
    std::optional<QByteArray> extraAuthenticatedData;
    if (present[2] && !found[2].is_null()) {
        extraAuthenticatedData = base64Of(found[2]);
        if (!extraAuthenticatedData) {
            return std::nullopt;
        }
    }
    return GCMObject<Plain>(std::move(*encryptedData), Nonce(std::move(*nonce)), std::move(extraAuthenticatedData));
}

std::optional<VaultUser> userOf(element value)
{
    static constexpr std::string_view keys[] { "userId", "email", "name", "permission" };
    object members;
    element found[4];
    bool present[4];
    if (value.get(members) != simdjson::SUCCESS || !findMembers(members, keys, found, present)) {
        return std::nullopt;
    }
    for (const bool isPresent : present) {
        if (!isPresent) {
            return std::nullopt;
        }
    }
    const auto userId = idOf(found[0]);
    const auto email = stringOf(found[1]);
    const auto name = stringOf(found[2]);
    // Only an integer written as one; "1.0" or "1e0" are read by the tree path.
    int64_t permission = 0;
    if (!userId || !email || !name || !found[3].is_int64() || found[3].get(permission) != simdjson::SUCCESS
        || permission < 0 || permission > int64_t(std::numeric_limits<quint32>::max())) {
        return std::nullopt;
    }
    return VaultUser(UserId(*userId), text(*email), text(*name), VaultUser::PermissionOptions(quint32(permission)));
}

// An item in the form the service sends for one the user holds the key of; nothing for every other
// form, which the tree path then reads (and, where it fails, logs).
std::optional<RawVaultObject> itemOf(element value)
{
    static constexpr std::string_view keys[] { "credId", "users", "objKey", "encryptedData" };
    object members;
    element found[4];
    bool present[4];
    if (value.get(members) != simdjson::SUCCESS || !findMembers(members, keys, found, present)) {
        return std::nullopt;
    }
    for (const bool isPresent : present) {
        if (!isPresent) {
            return std::nullopt;
        }
    }
    const auto credId = idOf(found[0]);
    simdjson::dom::array userElements;
    if (!credId || found[1].get(userElements) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    QList<VaultUser> users;
    users.reserve(qsizetype(userElements.size()));
    for (const element userElement : userElements) {
        auto user = userOf(userElement);
        if (!user) {
            return std::nullopt;
        }
        users.append(std::move(*user));
    }
    // The package is read as the AES form first; an RSA one (a share not yet accepted) takes the tree
    // path, which logs the failed AES reading before it reads it.
    static constexpr std::string_view packageKeys[] { "aes" };
    object package;
    element aes[1];
    bool hasAes[1];
    if (found[2].get(package) != simdjson::SUCCESS || !findMembers(package, packageKeys, aes, hasAes) || !hasAes[0]) {
        return std::nullopt;
    }
    auto itemKey = sealedOf<AESKey>(aes[0]);
    auto payload = sealedOf<QByteArray>(found[3]);
    if (!itemKey || !payload) {
        return std::nullopt;
    }
    return RawVaultObject(
        VaultObjectId(*credId), std::move(users), SharePackage(std::move(*itemKey)), std::move(*payload));
}

QJsonValue treeOf(element value)
{
    const std::string minified = simdjson::minify(value);
    return json::parse(QByteArray(minified.data(), qsizetype(minified.size())));
}

// Nothing when the answer is left whole to the tree path.
std::optional<GetVaultResponse> decodeWithSimdjson(const QByteArray& answer)
{
    // One parser per thread, kept: its buffers (about the size of the largest answer) are allocated and
    // first touched once, which costs more than the parse itself on a large download.
    thread_local simdjson::dom::parser parser;
    // simdjson reads a little past the text: an answer without that room at its end (the transport
    // leaves it) is copied.
    // (A shallow copy: only the non-const QByteArray shows its storage, and showing it detaches nothing.)
    QByteArray storage = answer;
    const bool hasPadding = storage.data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    element root;
    if (parser.parse(answer.constData(), size_t(answer.size()), !hasPadding).get(root) != simdjson::SUCCESS
        || hasRenamedKey(root)) {
        return std::nullopt;
    }
    static constexpr std::string_view keys[] { "vaultData" };
    object members;
    element found[1];
    bool present[1];
    simdjson::dom::array elements;
    if (root.get(members) != simdjson::SUCCESS || !findMembers(members, keys, found, present) || !present[0]
        || found[0].get(elements) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    GetVaultResponse response;
    response.vaultData.reserve(qsizetype(elements.size()));
    for (const element value : elements) {
        if (auto item = itemOf(value)) {
            response.vaultData.append(std::move(*item));
        } else {
            response.appendElement(treeOf(value));
        }
    }
    return response;
}

} // namespace vault_download_decoder

GetVaultResponse VaultDownloadDecoder::decode(const QByteArray& answer)
{
    if (auto response = vault_download_decoder::decodeWithSimdjson(answer)) {
        return std::move(*response);
    }
    return decodeTree(answer);
}

bool VaultDownloadDecoder::usesSimdjson()
{
    return true;
}

#else

GetVaultResponse VaultDownloadDecoder::decode(const QByteArray& answer)
{
    return decodeTree(answer);
}

bool VaultDownloadDecoder::usesSimdjson()
{
    return false;
}

#endif

GetVaultResponse VaultDownloadDecoder::decodeTree(const QByteArray& answer)
{
    return QMJSONDecoder::decodeTree<GetVaultResponse>(answer);
}

} // namespace quillmar
