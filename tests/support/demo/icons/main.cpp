#include <QCommandLineParser>
#include <QCoreApplication>

#include "pictoload/ServiceProgram.h"

using namespace quillmar::pictoload;

// The demo's icon service: the icon service's own code, serving the programs given with --trust and
// reaching the demo items' websites on the demo's local sites with the demo's certificates. It is a
// program of the tests, built in every build type and never installed, so the installed icon service
// takes no such option in any build.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pictoload"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The demo's website icon service."));
    options.addHelpOption();
    options.addOption({ QStringLiteral("trust"), QStringLiteral("Serve the program PATH."), QStringLiteral("PATH") });
    ServiceProgram::addLocalSiteOptions(options);
    options.process(app);

    std::optional<SiteAccess> access = ServiceProgram::localSiteAccess(options);
    if (!access) {
        return 1;
    }
    return ServiceProgram::run(app, std::move(*access), options.values(QStringLiteral("trust")));
}
