#pragma once

#include <memory>

#include <QStringList>

namespace quillmar::platform {

class FaviconService;

// The programs trusted to own the icon service's bus name: the installed service and, in developer
// builds, the build tree's.
QStringList trustedIconServicePrograms();

// The icon service on the session bus, or none without a session bus (items then show letter icons).
std::shared_ptr<FaviconService> makeFaviconService(QStringList trustedPrograms = trustedIconServicePrograms());

} // namespace quillmar::platform
