#include "app/LegacyBridge/SetOptionsResponse.h"

#include <QJsonArray>
#include <QJsonObject>

#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/User.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

SetOptionsResponse::Inputs SetOptionsResponse::inputs(
    const QList<std::shared_ptr<User>>& users, const AppSettings* settings)
{
    Inputs inputs;
    inputs.biometric
        = settings && settings->isBiometricAuthAvailable() && settings->groupStore()->value(SettingsKeys::useBiometric);
    inputs.autofillAddresses = settings && settings->groupStore()->value(SettingsKeys::autofillAddress);
    for (const std::shared_ptr<User>& user : users) {
        inputs.pinSet.append({ user->id().uuidString(), user->twoFactorPINStatus() == User::TwoFactorPINStatus::set });
    }
    return inputs;
}

std::shared_ptr<LegacyWebSocketResponse> SetOptionsResponse::make(
    const QList<std::shared_ptr<User>>& users, const AppSettings* settings)
{
    return make(inputs(users, settings));
}

std::shared_ptr<LegacyWebSocketResponse> SetOptionsResponse::make(const Inputs& inputs)
{
    const QString factorWithPin = inputs.biometric ? QStringLiteral("touchid") : QStringLiteral("pin");

    QJsonObject twoFactorAuth;
    int status = 0;
    for (const auto& [userId, pinSet] : inputs.pinSet) {
        if (!pinSet) {
            status = NoPinSetStatus;
        }
        twoFactorAuth.insert(userId,
            QJsonObject { { QStringLiteral("type"), pinSet ? factorWithPin : QString() },
                { QStringLiteral("readonly"), false } });
    }

    const QJsonObject options {
        { QStringLiteral("generatePasswordDefaultLength"), 15 },
        { QStringLiteral("generatePasswordDefaultSymbols"), false },
        { QStringLiteral("showConnectedKeysInBadge"), false },
        { QStringLiteral("showFrozenKeys"), true },
        { QStringLiteral("showOutOfRangeKeys"), true },
        { QStringLiteral("showAddQuillmarButton"), true },
        { QStringLiteral("promptLoginOnLoad"), true },
        { QStringLiteral("autoLogin"), false },
        { QStringLiteral("autoLogout"), false },
        { QStringLiteral("autoLogoutOnSessionEnd"), false },
        { QStringLiteral("alwaysDisplayUsages"), false },
        { QStringLiteral("showAutofillDataLabels"), true },
        { QStringLiteral("autofillAddresses"), inputs.autofillAddresses },
        { QStringLiteral("suggestUsernames"), true },
        { QStringLiteral("suggestUsernamesMaxMatches"), 4 },
        { QStringLiteral("suggestUsernamesIncludeShared"), false },
        { QStringLiteral("rememberPasswordBlacklist"), QJsonArray {} },
        { QStringLiteral("twoFactorAuth"), twoFactorAuth },
    };
    auto message = LegacyWebSocketResponse::message(LegacyBroadcastCommand::setOptions, options);
    QJsonObject frame = message->frame();
    frame.insert(QStringLiteral("twoFactorEnabledStatus"), status);
    return std::make_shared<LegacyWebSocketResponse>(frame);
}

} // namespace quillmar
