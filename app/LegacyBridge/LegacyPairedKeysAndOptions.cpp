#include "app/LegacyBridge/LegacyPairedKeysAndOptions.h"

#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/UserStore.h"

namespace quillmar {

// A message kept as the text it encoded to.
struct LegacyPairedKeysAndOptions::Encoded final : LegacyWebSocketResponseProtocol {
    explicit Encoded(const LegacyWebSocketResponseProtocol& message)
        : text(message.messageText())
    {
    }
    std::optional<QString> messageText() const override { return text; }

    std::optional<QString> text;
};

LegacyMessages LegacyPairedKeysAndOptions::messages(const UserStore& userStore, const AppSettings* settings)
{
    QList<LegacyUpdatePairedQuillmarsResponse::Entry> keys = LegacyUpdatePairedQuillmarsResponse::entries(userStore);
    if (!m_keysMessage || keys != m_keys) {
        m_keysMessage = std::make_shared<Encoded>(*LegacyUpdatePairedQuillmarsResponse::make(keys));
        m_keys = std::move(keys);
    }
    SetOptionsResponse::Inputs options = SetOptionsResponse::inputs(userStore.users(), settings);
    if (!m_optionsMessage || options != m_options) {
        m_optionsMessage = std::make_shared<Encoded>(*SetOptionsResponse::make(options));
        m_options = std::move(options);
    }
    return { m_keysMessage, m_optionsMessage };
}

} // namespace quillmar
