#pragma once

#include <memory>

namespace quillmar {

class WebsiteIconLoading;

namespace platform {
class SettingsStore;
} // namespace platform

// Where a screen's website icons come from: the favicon loader (none when no loader is registered)
// and the application-group suite with the "loadWebsiteIcon" choice (none reads as its default, on).
struct WebsiteIconSources {
    std::shared_ptr<WebsiteIconLoading> loader;
    std::shared_ptr<platform::SettingsStore> settings;

    bool loadWebsiteIcon() const;
};

} // namespace quillmar
