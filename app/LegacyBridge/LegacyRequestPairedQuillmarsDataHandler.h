#pragma once

#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class AppSettings;
class LegacyPairedKeysAndOptions;
class UserStore;

// "request-paired-quillmars-data": the paired-keys and options messages alone; the frame is not read.
class LegacyRequestPairedQuillmarsDataHandler final : public LegacyWebSocketRequestHandler {
public:
    LegacyRequestPairedQuillmarsDataHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        std::shared_ptr<LegacyPairedKeysAndOptions> pairedData);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<LegacyPairedKeysAndOptions> m_pairedData;
};

} // namespace quillmar
