#include "platform/UrlOpener/UrlOpenerFactory.h"

#include <QLoggingCategory>

#include "platform/UrlOpener/linux/DesktopUrlOpener.h"

Q_LOGGING_CATEGORY(lcUrlOpener, "com.quillmar.quillmarGo.UrlOpener")

namespace quillmar::platform {

std::unique_ptr<UrlOpener> makeUrlOpener()
{
    qCInfo(lcUrlOpener, "URL opener: the desktop's default handler");
    return std::make_unique<DesktopUrlOpener>();
}

} // namespace quillmar::platform
