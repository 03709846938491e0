#pragma once

#include <functional>
#include <memory>

class QVariant;
class QWidget;

namespace quillmar {

class NetworkingClient;
class NotificationCenter;
class UserStore;

// The content of the shell's "authUser" window group: the vault-password window of the account whose
// id the window was opened with; an account that has left gets an empty window.
class AuthUserScene {
public:
    AuthUserScene() = delete;

    static std::function<QWidget*(const QVariant&)> contentBuilder(
        std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, NotificationCenter& center);
};

} // namespace quillmar
