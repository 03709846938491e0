#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class User;
class UserStore;
class VaultObject;

// "save-vault-object-p1": after a login form was submitted, tells the extension whether to offer
// saving it (and whether to offer adding the page to a stored login), and which stored login it
// belongs to. A submission that repeats a stored login on a page it covers (or that the user already
// agreed to add) attaches the page's usage silently. Nothing is kept for the second step: what it
// needs goes back to the extension in the reply.
class SaveVaultObjectP1Handler final : public LegacyWebSocketRequestHandler {
public:
    explicit SaveVaultObjectP1Handler(std::shared_ptr<UserStore> userStore);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

    // The first signed-in account, in the store's order, whose loaded vault holds the item, and the item.
    static std::optional<std::pair<std::shared_ptr<User>, std::shared_ptr<VaultObject>>> findVaultObject(
        const UserStore& userStore, const VaultObjectId& credId);

private:
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
