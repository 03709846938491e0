#include "platform/Safari/linux/UnavailableSafariExtensionHost.h"

namespace quillmar::platform {

namespace {

SafariExtensionError unavailable()
{
    return SafariExtensionError(QStringLiteral("Safari is not available on this system"));
}

} // namespace

QCoro::Task<bool> UnavailableSafariExtensionHost::state(QString)
{
    throw unavailable();
    co_return false;
}

QCoro::Task<> UnavailableSafariExtensionHost::showPreferences(QString)
{
    throw unavailable();
    co_return;
}

} // namespace quillmar::platform
