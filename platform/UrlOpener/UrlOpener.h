#pragma once

#include <QUrl>

namespace quillmar::platform {

// Hands a web address to the user's default browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no program took the address.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace quillmar::platform
