#pragma once

#include <memory>
#include <optional>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/KeychainStorage.h"

namespace quillmar {

// This computer's id as a lock, kept in the keychain item "localLockId" (one JSON string) and so the
// same in every process of the product. Every key's key-lock id is built from it.
class LocalLockId {
public:
    // Stores a new random id at once when the item is missing.
    explicit LocalLockId(std::shared_ptr<platform::Keychain> keychain);

    // The stored id; a new random one, stored, only when there is no item. A read that fails (or an
    // item that does not decode) gives nothing for this call and replaces nothing, so a locked
    // keychain never costs the pairings their lock id.
    std::optional<LockId> value() const;
    // Stores `id` (the migration brings the previous installation's); false when storing failed.
    bool set(const LockId& id) const;
    // Stores a new random id; nothing when storing failed.
    std::optional<LockId> reset() const;

private:
    KeychainStorage<LockId> m_storage;
};

} // namespace quillmar
