#include "app/Shell/MenuRules.h"

namespace quillmar {

MenuRules::State MenuRules::state(MenuItem item, const Inputs& inputs)
{
    switch (item) {
    case MenuItem::cleanupPreviousVersion:
        return { !inputs.oldAppUninstalled, true };
    case MenuItem::accounts:
        return { inputs.hasMultipleUsers, true };
    case MenuItem::addKey:
    case MenuItem::manageAccounts:
        return { true, inputs.hasAnyUser };
    case MenuItem::importPasswords:
    case MenuItem::exportPasswords:
        // Import and export read or write the vault in the clear: only while it is open.
        return { true,
            inputs.hasAnyUser && inputs.activeUserAuthenticated && !inputs.showImporter && !inputs.showExporter };
    case MenuItem::checkForUpdates:
        return { true, inputs.canCheckForUpdates };
    case MenuItem::addPassword:
    case MenuItem::allPasswords:
    case MenuItem::favorites:
    case MenuItem::sharedPasswords:
    case MenuItem::lockQuillmar:
    case MenuItem::help:
    case MenuItem::about:
        return { true, true };
    }
    return { true, true };
}

} // namespace quillmar
