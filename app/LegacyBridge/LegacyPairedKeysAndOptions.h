#pragma once

#include <memory>
#include <optional>

#include "app/LegacyBridge/LegacyUpdatePairedQuillmarsResponse.h"
#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "app/LegacyBridge/SetOptionsResponse.h"

namespace quillmar {

class AppSettings;
class UserStore;

// The paired-keys message and then the options message, which every "lock-auth-request" and
// "request-paired-quillmars-data" sends. Each is encoded again only when what it shows differs from
// the last time: what it shows is read afresh on every call, so a change is never missed, and only the
// building and encoding are saved.
class LegacyPairedKeysAndOptions {
public:
    LegacyMessages messages(const UserStore& userStore, const AppSettings* settings);

private:
    struct Encoded;

    std::optional<QList<LegacyUpdatePairedQuillmarsResponse::Entry>> m_keys;
    std::shared_ptr<const LegacyWebSocketResponseProtocol> m_keysMessage;
    std::optional<SetOptionsResponse::Inputs> m_options;
    std::shared_ptr<const LegacyWebSocketResponseProtocol> m_optionsMessage;
};

} // namespace quillmar
