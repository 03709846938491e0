#pragma once

#include <optional>

#include "app/BridgeProtocol/WebSocketHandlerProtocol.h"
#include "core/Crypto/EncryptionKey2.h"

namespace quillmar {

// A handler of the encrypted protocol: broadcasts reach its connection, sealed under its session key,
// once it holds one.
class WebSocketHandlerProtocolV3 : public WebSocketHandlerProtocol {
public:
    // A copy of the session key as it is now.
    virtual std::optional<EncryptionKey2> encryptionKey() const = 0;
};

} // namespace quillmar
