#include "platform/UrlOpener/linux/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace quillmar::platform {

bool DesktopUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quillmar::platform
