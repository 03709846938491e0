#include "tests/support/KeyringSession.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quillmar::test {

namespace {

constexpr int Skipped = 77;

// Started by dbus-run-session: unlocks a new keyring (its password only guards this throwaway
// keyring), exports what the daemon prints, then runs the test executable.
constexpr char SessionScript[] = R"(
out=$(printf %s throwaway-keyring | gnome-keyring-daemon --unlock --components=secrets) || {
    echo "SKIP: gnome-keyring-daemon did not start" >&2; exit 77; }
for line in $out; do export "$line"; done
exec "$@"
)";

int skip(const char* reason)
{
    std::fprintf(stderr, "SKIP: %s\n", reason);
    return Skipped;
}

} // namespace

int runInThrowawayKeyring(int argc, char** argv, const std::function<int(int, char**)>& body)
{
    if (argc > 1 && std::strcmp(argv[1], InsideThrowawayKeyringFlag) == 0) {
        std::vector<char*> arguments { argv[0] };
        arguments.insert(arguments.end(), argv + 2, argv + argc);
        arguments.push_back(nullptr);
        return body(argc - 1, arguments.data());
    }

    const QString dbusRunSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbusRunSession.isEmpty() || keyringDaemon.isEmpty()) {
        return skip("this test needs dbus-run-session and gnome-keyring-daemon (packages dbus-bin, gnome-keyring)");
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (!home.isValid() || !QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return skip("no temporary folder for the keyring");
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));

    QStringList arguments { QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
        QString::fromLatin1(SessionScript), QStringLiteral("sh"), QCoreApplication::applicationFilePath(),
        QString::fromLatin1(InsideThrowawayKeyringFlag) };
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }

    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.start(dbusRunSession, arguments);
    if (!session.waitForStarted() || !session.waitForFinished(-1)) {
        return skip("dbus-run-session did not run");
    }
    if (session.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the test process inside the keyring session crashed\n");
        return 1;
    }
    return session.exitCode();
}

} // namespace quillmar::test
