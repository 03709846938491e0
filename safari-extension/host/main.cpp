// quillmar-safari-host: the browser extension's native side in a simulated browser, driven by a script
// of JSON lines (from a file, or standard input) and printing one JSON line per event.
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "core/Networking/ServerConfiguration.h"
#include "platform/Settings/SettingsStoreFactory.h"
#include "platform/Settings/SettingsSuites.h"
#include "safari-extension/host/HostLink.h"
#include "safari-extension/host/HostScript.h"
#include "safari-extension/host/ui/HostWindow.h"

int main(int argc, char** argv)
{
    // The window needs the widgets' application object, which must exist before the arguments are read.
    bool show = false;
    for (int i = 1; i < argc; ++i) {
        show = show || QByteArray(argv[i]) == "--show";
    }
    const std::unique_ptr<QCoreApplication> app
        = show ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmar-safari-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the browser extension's native side in a simulated browser."));
    parser.addHelpOption();
    const QCommandLineOption settingsDir(QStringLiteral("settings-dir"),
        QStringLiteral("Keep the extension's settings in DIR instead of the user's configuration folder."),
        QStringLiteral("DIR"));
    parser.addOption(settingsDir);
    const QCommandLineOption showOption(QStringLiteral("show"),
        QStringLiteral("Show the browser's window, with a text field in each tab and a toolbar button that opens "
                       "the popover, and run the script in real time; the extension connects to the application."));
    parser.addOption(showOption);
    const QCommandLineOption appPort(QStringLiteral("app-port"),
        QStringLiteral("Connect to the application's socket on PORT (35734 by default; without this option or "
                       "--show the extension runs without the application). Linked to the application, the "
                       "script runs in real time."),
        QStringLiteral("PORT"), quillmar::safari::QMWebsocketWrapper::DefaultPort.toString());
    parser.addOption(appPort);
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("The script; standard input when absent."));
    parser.process(*app);

    QFile input;
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
            return 2;
        }
    } else {
        input.setFileName(arguments.first());
        if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream(stderr) << "quillmar-safari-host: cannot read " << arguments.first() << '\n';
            return 2;
        }
    }

    const QString suite = quillmar::platform::SettingsSuites::SafariExtension.toString();
    const auto settings = parser.isSet(settingsDir)
        ? quillmar::platform::makeSettingsStore(suite, parser.value(settingsDir))
        : quillmar::platform::makeSettingsStore(suite);
    QTextStream out(stdout);
    quillmar::safari::HostScript script(out, *settings);

    // The application's side: its socket, and the web service that proves it.
    std::unique_ptr<quillmar::platform::SettingsStore> group;
    std::unique_ptr<quillmar::safari::HostLink> link;
    if (show || parser.isSet(appPort)) {
        const QString groupSuite = quillmar::platform::SettingsSuites::AppGroup.toString();
        group = parser.isSet(settingsDir) ? quillmar::platform::makeSettingsStore(groupSuite, parser.value(settingsDir))
                                          : quillmar::platform::makeSettingsStore(groupSuite);
        link = std::make_unique<quillmar::safari::HostLink>(quillmar::safari::HostLink::Settings {
            parser.value(appPort), quillmar::ServerConfiguration::process().baseURL, script.manager(), script.storage(),
            *settings, *group });
    }

    if (!link) {
        bool allKnown = true;
        while (!input.atEnd()) {
            allKnown = script.runLine(QString::fromUtf8(input.readLine())) && allKnown;
        }
        return allKnown ? 0 : 1;
    }
    // Linked to the application, the script runs in real time: the socket, the application and the web
    // service answer on their own time, which a script whose time stands still between lines never
    // gives them.
    QStringList lines;
    while (!input.atEnd()) {
        lines.append(QString::fromUtf8(input.readLine()));
    }
    if (!show) {
        script.runInRealTime(lines, [&app](bool allKnown) {
            // Also when the script is done before the event loop runs.
            QMetaObject::invokeMethod(
                app.get(), [&app, allKnown] { app->exit(allKnown ? 0 : 1); }, Qt::QueuedConnection);
        });
        return app->exec();
    }
    // The window is there from the start, so that the application types into the tabs' fields while
    // the script runs; the window stays once it is done.
    quillmar::safari::HostWindow window(script);
    window.show();
    script.runInRealTime(lines, [](bool) {});
    return app->exec();
}
