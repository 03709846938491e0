#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "auth-vault-password": has the application check the vault password the page took. Right: the tab
// may look up credentials once without a key and its page restarts; wrong: the page's overlay is told.
class MHAuthVaultPassword : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
    void handleReply(const QJsonValue& reply);
};

} // namespace quillmar::safari
