#pragma once

#include <functional>
#include <memory>

#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"

namespace quillmar {

namespace platform {
class ScreenCapture;
}

class NetworkingClient;
class VaultObjectCache;

// What the add and edit forms of an item take from the composition root.
struct PasswordFormServices {
    // The usernames the form suggests; none suggests nothing.
    std::shared_ptr<VaultObjectCache> vaultObjectCache;
    // The password generator behind "Generate"; none leaves the button inert.
    EditSecureVaultObjectFieldEditingView::GeneratorPresenter presentGenerator;
    // Sends the event reports of a save; none sends none.
    std::shared_ptr<NetworkingClient> eventClient;
    // The screen the one-time-password editor reads set-up codes from; none offers no scan.
    std::function<std::shared_ptr<platform::ScreenCapture>()> makeScreenCapture;
};

} // namespace quillmar
