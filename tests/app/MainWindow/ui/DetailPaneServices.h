#pragma once

#include <memory>

#include <QUrl>

#include "app/MainWindow/ui/ItemDetailPane.h"
#include "core/Foundation/Pasteboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/SignedInVault.h"

namespace quillmar::test {

// The item pane's services as the main window gives them, over a signed-in test vault and the test's
// pasteboard, clipboard and clock; no biometrics, and links open nowhere.
inline ItemDetailPane::Services detailPaneServices(
    SignedInVault& vault, Pasteboard& pasteboard, platform::Clipboard& clipboard, Clock& clock)
{
    ItemDetailPane::Services services;
    services.model.notifications = &vault.notifications();
    services.model.settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("pane"));
    services.model.makeBiometric = [] { return nullptr; };
    services.model.eventClient = vault.client();
    services.detail.model.settings = services.model.settings;
    services.detail.model.makeBiometric = services.model.makeBiometric;
    services.detail.pasteboard = &pasteboard;
    services.detail.clipboard = &clipboard;
    services.detail.clock = &clock;
    services.detail.notifications = &vault.notifications();
    services.detail.openURL = [](const QUrl&) {};
    return services;
}

} // namespace quillmar::test
