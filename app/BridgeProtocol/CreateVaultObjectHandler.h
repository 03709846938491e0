#pragma once

#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class NetworkingClient;
struct PasswordEditingComponent;
class UserStore;
class VaultObject;
class VaultSessionManager;
struct CreateVaultObjectRequest;

// "create-vault-object" and "update-vault-object": saves a login a browser saw submitted. Without
// "credId" a new item is made for the page without asking anybody; with it, after the user let the
// browser have the item, its login and title change and the page's fields are merged into its
// autofill data. Answers {}.
class CreateVaultObjectHandler final : public WebSocketRequestHandler {
public:
    CreateVaultObjectHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> eventClient,
        AuthenticateForBrowserExtension::Services authorisation);

    // {"userId", "credId"?, "title", "url", "username", "password", "inputFields", "note"?}
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

    // A new login made from `component` in the account's vault, then "website_registration" and
    // "password_creation" reported for `website`.
    static QCoro::Task<> createLogin(std::shared_ptr<User> user, std::shared_ptr<VaultSessionManager> manager,
        PasswordEditingComponent component, std::shared_ptr<NetworkingClient> eventClient, QString website);

private:
    QCoro::Task<> create(CreateVaultObjectRequest request, std::shared_ptr<User> user);
    QCoro::Task<> update(CreateVaultObjectRequest request, std::shared_ptr<User> user);

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_eventClient;
    AuthenticateForBrowserExtension::Services m_authorisation;
};

} // namespace quillmar
