#pragma once

#include <memory>

#include "app/MainWindow/ui/PendingScreen.h"

namespace quillmar {

class User;
class VaultObject;

// The screen for changing one existing item of the signed-in user. Until the editing screen lands it
// names the item and changes nothing.
class EditPasswordView : public PendingScreen {
    Q_OBJECT

public:
    EditPasswordView(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QWidget* parent = nullptr);

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
};

} // namespace quillmar
