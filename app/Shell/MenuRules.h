#pragma once

#include "app/Shell/MenuItem.h"

namespace quillmar {

// Which menu items exist and which are enabled, from the application's state; the menu bar applies
// the answer whenever one of the inputs changes.
class MenuRules {
public:
    struct Inputs {
        bool hasAnyUser = false;
        bool hasMultipleUsers = false;
        // The active user's vault is open (password, biometrics or a key vouched for it).
        bool activeUserAuthenticated = false;
        bool showImporter = false;
        bool showExporter = false;
        bool oldAppUninstalled = false;
        bool canCheckForUpdates = false;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    struct State {
        bool present = true;
        bool enabled = true;

        friend bool operator==(const State&, const State&) = default;
    };

    static State state(MenuItem item, const Inputs& inputs);
    // Asked again when an item is chosen, since the state may have changed since it was enabled.
    static bool allows(MenuItem item, const Inputs& inputs) { return state(item, inputs).enabled; }
};

} // namespace quillmar
