#pragma once

#include "platform/Safari/SafariExtensionHost.h"

namespace quillmar::platform {

// Linux has no such browser: every question fails, so the screens keep their first state.
class UnavailableSafariExtensionHost : public SafariExtensionHost {
public:
    QCoro::Task<bool> state(QString bundleId) override;
    QCoro::Task<> showPreferences(QString bundleId) override;
    bool isAvailable() const override { return false; }
};

} // namespace quillmar::platform
