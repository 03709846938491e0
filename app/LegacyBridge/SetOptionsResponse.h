#pragma once

#include <memory>

#include <QList>

namespace quillmar {

class AppSettings;
class LegacyWebSocketResponse;
class User;

// "set-options": how a legacy extension behaves. All options are fixed but address filling, and per
// account the second factor that protects its credentials ("pin", "touchid" or "" without a PIN);
// "twoFactorEnabledStatus" is -225 as soon as one account has no PIN set.
class SetOptionsResponse {
public:
    SetOptionsResponse() = delete;

    static constexpr int NoPinSetStatus = -225;

    static std::shared_ptr<LegacyWebSocketResponse> make(
        const QList<std::shared_ptr<User>>& users, const AppSettings* settings);
};

} // namespace quillmar
