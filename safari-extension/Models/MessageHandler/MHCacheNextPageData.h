#pragma once

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "cache-next-page-data": keeps a credential, a username or a login error for the tab's next page.
class MHCacheNextPageData : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;
};

} // namespace quillmar::safari
