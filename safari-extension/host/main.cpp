// quillmar-safari-host: the browser extension's native side in a simulated browser, driven by a script
// of JSON lines (from a file, or standard input) and printing one JSON line per event.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "platform/Settings/SettingsStoreFactory.h"
#include "platform/Settings/SettingsSuites.h"
#include "safari-extension/host/HostScript.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmar-safari-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the browser extension's native side in a simulated browser."));
    parser.addHelpOption();
    const QCommandLineOption settingsDir(QStringLiteral("settings-dir"),
        QStringLiteral("Keep the extension's settings in DIR instead of the user's configuration folder."),
        QStringLiteral("DIR"));
    parser.addOption(settingsDir);
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("The script; standard input when absent."));
    parser.process(app);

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
    bool allKnown = true;
    while (!input.atEnd()) {
        allKnown = script.runLine(QString::fromUtf8(input.readLine())) && allKnown;
    }
    return allKnown ? 0 : 1;
}
