#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "request-popup-message": empties the popover's status message.
class MHRequestPopupMessage : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
};

} // namespace quillmar::safari
