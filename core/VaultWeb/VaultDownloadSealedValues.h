#pragma once

#include <optional>

#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SharePackage.h"
#include "core/VaultWeb/VaultDownloadSharedBytes.h"
#include "core/VaultWeb/VaultDownloadValues.h"

// The sealed values of the download's elements, read in the one form the tree decoder accepts without
// a word, their base64 opened into the shared buffer.
namespace quillmar::vaultdownload {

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
std::optional<SharePackage> sharePackageValue(ondemand::value value, SharedBytes& shared);

} // namespace quillmar::vaultdownload
