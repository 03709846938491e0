#pragma once

#include <memory>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class VaultItemEventLogger;
class VaultObject;
class VaultUser;
struct PasswordEditingComponent;

// An item made or changed from the add and edit form: its login, usages, protection flags, note and
// one-time code, the credential an edit replaces kept in the password history, and whether the form
// repeats an item already there.
class VaultItemForm {
public:
    // A new item built from the add form, owned by `owner`.
    static std::shared_ptr<VaultObject> make(
        const VaultUser& owner, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger);
    // The item as the edit form leaves it, changed by `editor`.
    static void update(VaultObject& item, const UserId& editor, const PasswordEditingComponent& component,
        VaultItemEventLogger& eventLogger);
    // The same user name as the item's on a site the item is used on.
    static bool isDuplicated(const VaultObject& item, const PasswordEditingComponent& component);

private:
    static void updateOTPAuth(VaultObject& item, const UserId& editor, const PasswordEditingComponent& component,
        VaultItemEventLogger& eventLogger);
};

} // namespace quillmar
