#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "request-content-start": the page's start data, with what the previous page of the tab left for it.
class MHRequestContentStart : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
};

} // namespace quillmar::safari
