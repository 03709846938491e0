#include "safari-extension/Models/QMStorage.h"

#include <QJsonArray>

#include "base/QMLogger.h"
#include "platform/Settings/SettingsStore.h"
#include "safari-extension/Models/ExtensionSettingsKeys.h"
#include "safari-extension/Models/JSONValue.h"

namespace quillmar::safari {

const QStringList QMStorage::contentRestartOptions {
    QStringLiteral("showAutofillDataLabels"),
    QStringLiteral("autofillAddresses"),
    QStringLiteral("suggestUsernames"),
    QStringLiteral("twoFactorAuth"),
};

QMStorage::QMStorage(platform::SettingsStore& defaults)
    : m_defaults(defaults)
    , m_options(defaultOptions())
{
    load();
}

QJsonObject QMStorage::defaultOptions()
{
    return {
        { "generatePasswordDefaultLength", 15 },
        { "generatePasswordDefaultSymbols", true },
        { "showConnectedKeysInBadge", false },
        { "showFrozenKeys", true },
        { "showOutOfRangeKeys", true },
        { "showAddQuillmarButton", true },
        { "promptLoginOnLoad", true },
        { "autoLogin", false },
        { "autoLogout", true },
        { "autoLogoutOnSessionEnd", false },
        { "alwaysDisplayUsages", false },
        { "showAutofillDataLabels", false },
        { "autofillAddresses", false },
        { "suggestUsernames", true },
        { "suggestUsernamesMaxMatches", 4 },
        { "suggestUsernamesIncludeShared", false },
        { "rememberPasswordBlacklist", QJsonArray() },
        { "twoFactorAuth", QJsonObject { { "type", "pin" }, { "readonly", false } } },
    };
}

void QMStorage::load()
{
    const QString key = ExtensionSettingsKeys::options.name.toString();
    if (!m_defaults.contains(key)) {
        QMLogger::autofill().info(u"QMStorage.cpp load: Couldn't load options");
        return;
    }
    // The pages expect an object; a copy that is none (damaged, or written by something else) is
    // ignored, and the options in hand stay.
    const QJsonValue stored = JSONValue::parse(m_defaults.value(ExtensionSettingsKeys::options));
    if (!stored.isObject()) {
        QMLogger::autofill().error(u"QMStorage.cpp load: stored options are no JSON object, ignored");
        return;
    }
    m_options = stored;
}

void QMStorage::save(const QJsonValue& options)
{
    m_options = options;
    if (const std::optional<QString> text = JSONValue::prettyText(options)) {
        m_defaults.setValue(ExtensionSettingsKeys::options, *text);
    } else {
        m_defaults.removeValue(ExtensionSettingsKeys::options.name.toString());
    }
}

} // namespace quillmar::safari
