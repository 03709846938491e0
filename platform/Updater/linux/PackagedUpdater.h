#pragma once

#include "platform/Updater/Updater.h"

namespace quillmar::platform {

// On Linux the distribution's package manager brings new versions: the application never checks by
// itself, so the menu item stays disabled.
class PackagedUpdater : public Updater {
    Q_OBJECT

public:
    using Updater::Updater;

    void start() override { }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override { }
};

} // namespace quillmar::platform
