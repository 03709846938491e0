#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "emulate-keyboard": once the tab is in front and the popover closed, has the application type the
// page's text or key into the window; answers whether it did.
class MHEmulateKeyboard : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;

private:
    void typeInWindow();
};

} // namespace quillmar::safari
