#pragma once

#include <optional>

#include <QStringList>

#include "pictoload/SiteFetcher.h"

class QCommandLineParser;
class QCoreApplication;

namespace quillmar::pictoload {

// The icon service program's run, apart from which options it takes: the installed program takes
// none that test or demo code needs, the demo's own program (never installed) takes them all.
class ServiceProgram {
public:
    ServiceProgram() = delete;

    // "--site-map FILE" (lines "HOST PORT" sending a host's traffic to a local site) and "--ca-file
    // FILE" (certificates trusted beside the system's): what the tests and the demo serve their sites
    // with.
    static void addLocalSiteOptions(QCommandLineParser& options);
    // The site access those options ask for; none, logged, when a file named cannot be read.
    static std::optional<SiteAccess> localSiteAccess(const QCommandLineParser& options);

    // Serves the icon service's name on the session bus (the starter's bus when the bus started it)
    // for `trustedCallers` until it is idle or its bus goes; the process's exit status.
    static int run(QCoreApplication& application, SiteAccess access, QStringList trustedCallers);
};

} // namespace quillmar::pictoload
