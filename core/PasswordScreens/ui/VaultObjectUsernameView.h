#pragma once

#include <memory>

#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"

namespace quillmar {

class VaultObject;

// An item's username, titled "username", following the item's changes; a click copies it.
class VaultObjectUsernameView : public VaultObjectItemViewContainer {
    Q_OBJECT

public:
    VaultObjectUsernameView(
        std::shared_ptr<VaultObject> vaultObject, Pasteboard& pasteboard, QWidget* parent = nullptr);

private:
    void refresh();

    std::shared_ptr<VaultObject> m_vaultObject;
};

} // namespace quillmar
