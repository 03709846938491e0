#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>

#include <QJsonValue>
#include <QList>

#include "core/Vault/VaultUser.h"
#include "core/VaultWeb/VaultDownloadPlacement.h"
#include "core/VaultWeb/VaultDownloadSharedBytes.h"
#include "core/VaultWeb/VaultDownloadValues.h"
#include "core/VaultWeb/VaultWebMessages.h"

namespace quillmar::vaultdownload {

// The download's elements read one by one: an item in the form the reader takes is made here, its
// lists of users decoded once per distinct text; any other element goes to the tree decoder as text.
class Reading {
public:
    explicit Reading(std::string_view text);

    // The text parsed from now on: a copy of `pieces` of the answer (see `Placement`).
    void parsing(std::string_view parsed, Pieces pieces);

    // Reads `element` of `document` into `response`.
    void readElement(ondemand::value element, ondemand::document& document, GetVaultResponse& response);

private:
    std::optional<RawVaultObject> readObject(ondemand::value element, ondemand::json_type type);

    // Who holds an item, decoded by the tree decoder from the list's text. In a vault most items
    // are held by the same people, so each distinct text is decoded once and its list shared.
    std::optional<QList<VaultUser>> usersValue(ondemand::value value);

    // A piece of the answer as the tree decoder has it: parsed by Qt, keys converted where it would.
    // The pieces are counted: each costs a parse of its own, and most a log line, so an answer of
    // more than `MostTreePieces` is left to the tree decoder whole, which refuses a large one.
    QJsonValue treeValue(std::string_view text);

    std::string_view m_text;
    Placement m_placement;
    SharedBytes m_shared;
    std::unordered_map<std::string_view, QList<VaultUser>> m_users;
    int m_treePieces = 0;
};

} // namespace quillmar::vaultdownload
