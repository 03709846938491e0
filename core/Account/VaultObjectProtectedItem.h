#pragma once

#include "core/Account/TwoFactorProtectedItem.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

// A vault item as the two-factor check sees it: whether it is protected and what to call it in a
// biometric prompt. It borrows the item for the length of one check.
class VaultObjectProtectedItem : public TwoFactorProtectedItem {
public:
    explicit VaultObjectProtectedItem(const VaultObject& object)
        : m_object(object)
    {
    }

    bool is2FAEnabled() const override { return m_object.is2FAEnabled(); }
    QString title() const override { return m_object.title(); }

private:
    const VaultObject& m_object;
};

} // namespace quillmar
