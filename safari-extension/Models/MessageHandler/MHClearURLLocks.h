#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "clear-url-locks": releases the tab's typing focus, rolls its previous-page state forward and
// unlocks the page's URL (or all of the tab's); answers false.
class MHClearURLLocks : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
};

} // namespace quillmar::safari
