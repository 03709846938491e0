#include <QCommandLineParser>
#include <QCoreApplication>

#include "pictoload/ServiceProgram.h"

using namespace quillmar::pictoload;

namespace {

// The product's programs allowed to ask for icons: the installed application and, in developer
// builds, the build tree's and any given with --trust.
QStringList trustedCallers(const QCommandLineParser& options)
{
    QStringList trusted { QStringLiteral(QUILLMAR_APP_INSTALLED) };
#ifdef QUILLMAR_APP_BUILT
    trusted.append(QStringLiteral(QUILLMAR_APP_BUILT));
    trusted.append(options.values(QStringLiteral("trust")));
#else
    Q_UNUSED(options)
#endif
    return trusted;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pictoload"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The website icon service, started by the session bus."));
    options.addHelpOption();
    // The installed program reaches sites as any program does: the local sites and extra certificates
    // of the tests are for a developer build only (the demo has a program of its own).
#ifdef QUILLMAR_APP_BUILT
    options.addOption(
        { QStringLiteral("trust"), QStringLiteral("Also serve the program PATH."), QStringLiteral("PATH") });
    ServiceProgram::addLocalSiteOptions(options);
#endif
    options.process(app);

    SiteAccess access;
#ifdef QUILLMAR_APP_BUILT
    std::optional<SiteAccess> local = ServiceProgram::localSiteAccess(options);
    if (!local) {
        return 1;
    }
    access = std::move(*local);
#endif
    return ServiceProgram::run(app, std::move(access), trustedCallers(options));
}
