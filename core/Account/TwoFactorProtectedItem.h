#pragma once

#include <QString>

namespace quillmar {

// What the two-factor check reads of a vault item.
class TwoFactorProtectedItem {
public:
    virtual ~TwoFactorProtectedItem() = default;

    // The owner must pass a second factor before the item is revealed.
    virtual bool is2FAEnabled() const = 0;
    virtual QString title() const = 0;
};

} // namespace quillmar
