#include "platform/Safari/SafariHostFactory.h"

#include "base/QMLogger.h"

namespace quillmar::platform {

std::unique_ptr<MemorySafari> makeSafariHost()
{
    QMLogger::generic().notice(u"Safari host: the in-memory browser (no browser on this system hosts the extension)");
    return std::make_unique<MemorySafari>();
}

} // namespace quillmar::platform
