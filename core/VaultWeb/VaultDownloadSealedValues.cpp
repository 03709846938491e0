#include "core/VaultWeb/VaultDownloadSealedValues.h"

namespace quillmar::vaultdownload {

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

} // namespace quillmar::vaultdownload
