#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "content-loaded": whether the page may start; the first time a URL connects in its tab, the
// previous page's submitted credential is rolled forward and a waiting after-submit poll starts.
class MHContentLoaded : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
};

} // namespace quillmar::safari
