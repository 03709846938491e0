#pragma once

#include <optional>

#include <QString>

namespace quillmar {

// Every message the plain protocol writes, answer or push: its JSON text, or none when it cannot be
// encoded (such a message is left out, the others of the same reply still go).
class LegacyWebSocketResponseProtocol {
public:
    virtual ~LegacyWebSocketResponseProtocol() = default;

    virtual std::optional<QString> messageText() const = 0;
};

} // namespace quillmar
