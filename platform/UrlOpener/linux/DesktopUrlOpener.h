#pragma once

#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar::platform {

// Through the desktop's URL handler (xdg-open or the portal).
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

} // namespace quillmar::platform
