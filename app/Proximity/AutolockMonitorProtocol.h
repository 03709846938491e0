#pragma once

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// Locks the vault after the auto-lock interval. It starts its work when it is made: the application
// keeps it alive.
class AutolockMonitorProtocol {
public:
    virtual ~AutolockMonitorProtocol() = default;

    // Whether the monitor locked the user with `id` because the keys left, and no key has vouched for
    // that user nor has the user signed in since.
    virtual bool lockedSinceKeysLeft(const UserId& id) const
    {
        Q_UNUSED(id);
        return false;
    }
    // Whether the auto-lock and walk-away rules take the user with `id` as signed in by key: signed in
    // by key, or by password with one of the user's keys present since.
    virtual bool countsAsSignedInByKey(const UserId& id) const
    {
        Q_UNUSED(id);
        return false;
    }
};

} // namespace quillmar
