#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

struct VaultState;

// What the vault state polling needs of one user's session manager: the session it holds, a new
// session with its items reloaded, the application of new item changes, and the two-factor check.
class VaultStateManagerSession {
public:
    virtual ~VaultStateManagerSession() = default;

    // The id of the session held now, or none; asks nothing of the service. Read off the window's
    // thread: the keychain that keeps it can be slow to answer.
    virtual QCoro::Task<std::optional<VaultSessionId>> sessionId() = 0;
    // Forgets the session and opens a new one.
    virtual QCoro::Task<> resetSession() = 0;
    // Downloads every item anew; the old items stay when that fails.
    virtual QCoro::Task<> reloadAllVaultObject() = 0;
    // Applies the item changes of one state of the user's session.
    virtual QCoro::Task<> updateVaultState(VaultState state) = 0;
    // Whether changes set aside earlier wait to be applied with the next state, even one that brings
    // nothing new.
    virtual bool holdsChangesForNextState() const { return false; }
    // Whether the user has a two-factor PIN; false when the service says none is set.
    virtual QCoro::Task<bool> getTwoFactorStatus() = 0;
};

} // namespace quillmar
