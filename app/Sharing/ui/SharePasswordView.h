#pragma once

#include <memory>

#include "app/MainWindow/ui/PendingScreen.h"

namespace quillmar {

class User;
class VaultObject;

// The share screen of an item, opening on its first sharing method ("Email", "Previously Shared",
// "Group"). Until the sharing screens land it names the item and offers nothing to send.
class SharePasswordView : public PendingScreen {
    Q_OBJECT

public:
    SharePasswordView(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent = nullptr);

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
};

} // namespace quillmar
