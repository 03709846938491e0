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
};

} // namespace quillmar
