#pragma once

#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class AppSettings;
class LegacyPairedKeysAndOptions;
class LocalLockId;
class NonceSender;
class UserStore;

// "lock-auth-request": turns away extensions older than 3.12.13 with "update-extension"; otherwise
// registers the peer's nonce with the web service under one of the user's keys and this computer's
// lock, and answers with our version, the paired keys and the options.
class LegacyLockAuthRequestHandler final : public LegacyWebSocketRequestHandler {
public:
    static constexpr QStringView MinimumVersion = u"3.12.13";
    static constexpr QStringView UpdateExtensionCommand = u"update-extension";

    LegacyLockAuthRequestHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        std::shared_ptr<NonceSender> nonceSender, std::shared_ptr<const LocalLockId> localLockId,
        std::shared_ptr<LegacyPairedKeysAndOptions> pairedData);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

    // The paired-keys message and then the options message, from the accounts as they are now.
    static LegacyMessages pairedKeysAndOptions(const UserStore& userStore, const AppSettings* settings);

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<NonceSender> m_nonceSender;
    std::shared_ptr<const LocalLockId> m_localLockId;
    std::shared_ptr<LegacyPairedKeysAndOptions> m_pairedData;
};

} // namespace quillmar
