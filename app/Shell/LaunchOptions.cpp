#include "app/Shell/LaunchOptions.h"

#include "app/Shell/ShellKeys.h"

namespace quillmar {

LaunchOptions LaunchOptions::parse(const QStringList& arguments)
{
    LaunchOptions options;
    options.demo = arguments.contains(QStringLiteral("--demo"));
    options.quitAfterFirstPaint = arguments.contains(QStringLiteral("--quit-after-first-paint"));
    options.quitAfterVaultLoaded = arguments.contains(QStringLiteral("--quit-after-vault-loaded"));
    options.quitAfterListUsed = arguments.contains(QStringLiteral("--quit-after-list-used"));
    options.quitAfterItemEdited = arguments.contains(QStringLiteral("--quit-after-item-edited"));
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--quit-after-import")); at >= 0) {
        options.quitAfterImport = arguments.value(at + 1);
    }
    options.memoryKeychain = arguments.contains(QStringLiteral("--memory-keychain"));
    options.turnOff = arguments.contains(QStringLiteral("--turn-off"));
    options.turnOn = arguments.contains(QStringLiteral("--turn-on"));
    if (!options.demo) {
        // Against a real account these would delete, add or star real items on the web service.
        for (const QString& editing : { QStringLiteral("--quit-after-item-edited"),
                 QStringLiteral("--quit-after-import"), QStringLiteral("--quit-after-list-used") }) {
            if (arguments.contains(editing)) {
                options.refusal = editing + u" changes the vault it runs on and is only accepted with --demo.";
                break;
            }
        }
    }
    return options;
}

QString LaunchOptions::instanceRequest() const
{
    if (turnOff) {
        return InstanceRequests::turnOff.toString();
    }
    if (turnOn) {
        return InstanceRequests::turnOn.toString();
    }
    return InstanceRequests::show.toString();
}

} // namespace quillmar
