#include "core/PasswordScreens/WebsiteIconSources.h"

#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

bool WebsiteIconSources::loadWebsiteIcon() const
{
    return settings ? settings->value(SettingsKeys::loadWebsiteIcon) : SettingsKeys::loadWebsiteIcon.defaultValue;
}

} // namespace quillmar
