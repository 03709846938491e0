#pragma once

#include <QString>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// Where an item reports what its user did to the web service's event log. Reports are best effort:
// an implementation sends them on its own and never lets a failure reach the item.
class VaultItemEventLogger {
public:
    virtual ~VaultItemEventLogger() = default;

    // A one-time-password generator was set on an item for `website` (its first address, or its title).
    virtual void otpAuthCreated(const UserId& userId, const QString& website) = 0;
};

// For saves whose one-time password is only carried over from the item (a browser's save never sets
// one): reporting it as made would count it again on every save.
class NoVaultItemEvents final : public VaultItemEventLogger {
public:
    void otpAuthCreated(const UserId&, const QString&) override { }
};

} // namespace quillmar
