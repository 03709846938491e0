#pragma once

#include <memory>
#include <utility>

#include <QList>
#include <QString>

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

    // All the message shows of the accounts and settings.
    struct Inputs {
        bool biometric = false;
        bool autofillAddresses = false;
        // Each account's id, and whether it has a PIN set, in account order.
        QList<std::pair<QString, bool>> pinSet;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    static std::shared_ptr<LegacyWebSocketResponse> make(
        const QList<std::shared_ptr<User>>& users, const AppSettings* settings);
    // The message of exactly these inputs.
    static std::shared_ptr<LegacyWebSocketResponse> make(const Inputs& inputs);
    static Inputs inputs(const QList<std::shared_ptr<User>>& users, const AppSettings* settings);
};

} // namespace quillmar
