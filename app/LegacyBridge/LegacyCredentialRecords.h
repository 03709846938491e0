#pragma once

#include <QJsonObject>

namespace quillmar {

class VaultObject;

// The credential record that the plain protocol hands out of an item: "type" "credBase", its id,
// username and password, its web usages only, its metadata and its users.
class LegacyCredentialRecords {
public:
    LegacyCredentialRecords() = delete;

    // An item protected by a second factor is listed without its password and its password history:
    // those come only after the factor is checked (`withSecrets`).
    static QJsonObject credential(const VaultObject& item, bool withSecrets);
};

} // namespace quillmar
