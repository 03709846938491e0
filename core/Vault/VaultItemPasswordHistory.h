#pragma once

#include <optional>

#include <QDateTime>
#include <QList>

#include "core/Vault/VaultMeta.h"

namespace quillmar {

class VaultObject;

// The password history an edit of an item's login leaves: the credential it replaces, where the
// history does not hold it yet, then the new one.
class VaultItemPasswordHistory {
public:
    explicit VaultItemPasswordHistory(const VaultObject& item);

    // The credential an edit is about to replace, when the history does not hold it as its newest
    // entry yet; none when it does, or when there is no password to keep.
    std::optional<PasswordHistoryItem> replacedCredential(const QDateTime& now) const;
    // The item's history with the entries appended in order (each append prunes), to be stored once;
    // none for no entries.
    std::optional<VaultMeta> withEntries(const QList<PasswordHistoryItem>& entries, const QDateTime& now) const;

private:
    const VaultObject& m_item;
};

} // namespace quillmar
