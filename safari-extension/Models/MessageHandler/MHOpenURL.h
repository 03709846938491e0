#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "open-url": opens the page's "data"."url" in a new browser window.
class MHOpenURL : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
};

} // namespace quillmar::safari
