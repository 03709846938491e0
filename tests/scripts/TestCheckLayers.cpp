#include <QTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class TestCheckLayers : public QObject {
    Q_OBJECT

    // Runs the check on a tree made of `files` (path to contents); what it printed comes back sorted.
    static void runCheck(const QHash<QString, QByteArray>& files, int& exitCode, QStringList& printed)
    {
        QTemporaryDir tree;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = tree.filePath(it.key());
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(it.value()), it.value().size());
        }
        QProcess check;
        check.start(QStringLiteral("python3"),
            { QFINDTESTDATA("../../scripts/check-layers"), QStringLiteral("--root"), tree.path() });
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitStatus(), QProcess::NormalExit);
        exitCode = check.exitCode();
        printed = QString::fromUtf8(check.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        printed.sort();
    }

private Q_SLOTS:
    // An include of ours is judged by the folder it names, however it is written; library headers in
    // angle brackets are not ours and pass. One tree holds every case, each in a file of its own.
    void judgesIncludesOfOurFoldersInEitherForm()
    {
        const QHash<QString, QByteArray> files {
            { "base/Quoted.h", "#include \"core/Vault/X.h\"\n" },
            { "base/Angled.h", "#include <core/Vault/X.h>\n" },
            { "core/Crypto/Spaced.cpp", "  #  include<core/Vault/X.h>\n" },
            { "platform/Tests.cpp", "#include <tests/support/X.h>\n" },
            { "core/Vault/Below.cpp", "#include <platform/Settings/X.h>\n" },
            { "base/Libraries.h", "#include <QString>\n#include <openssl/evp.h>\n#include <qcoro/qcorotask.h>\n" },
        };
        int exitCode = -1;
        QStringList printed;
        runCheck(files, exitCode, printed);
        QCOMPARE(exitCode, 1);
        QCOMPARE(printed,
            (QStringList { "base/Angled.h:1: base -> core/Vault (core/Vault/X.h)",
                "base/Quoted.h:1: base -> core/Vault (core/Vault/X.h)", "check-layers: 4 forbidden include(s)",
                "core/Crypto/Spaced.cpp:1: core/Crypto -> core/Vault (core/Vault/X.h)",
                "platform/Tests.cpp:1: platform -> tests (tests/support/X.h)" }));
    }

    // The browser extension stands apart: a few low core folders below it, the application never, and
    // nothing of ours includes it; its program sits on its models, not the other way round.
    void keepsTheExtensionApart()
    {
        const QHash<QString, QByteArray> files {
            { "safari-extension/Models/Allowed.cpp",
                "#include \"core/Networking/X.h\"\n#include \"platform/Safari/X.h\"\n#include \"base/X.h\"\n" },
            { "safari-extension/Models/App.cpp", "#include \"app/LegacyBridge/X.h\"\n" },
            { "safari-extension/Models/Vault.cpp", "#include \"core/Vault/X.h\"\n" },
            { "safari-extension/Models/Up.cpp", "#include \"safari-extension/host/X.h\"\n" },
            { "safari-extension/host/Down.cpp", "#include \"safari-extension/Models/X.h\"\n" },
            { "app/Shell/Uses.cpp", "#include \"safari-extension/Models/X.h\"\n" },
        };
        int exitCode = -1;
        QStringList printed;
        runCheck(files, exitCode, printed);
        QCOMPARE(exitCode, 1);
        QCOMPARE(printed,
            (QStringList { "app/Shell/Uses.cpp:1: app/Shell -> safari-extension/Models (safari-extension/Models/X.h)",
                "check-layers: 4 forbidden include(s)",
                "safari-extension/Models/App.cpp:1: safari-extension/Models -> app/LegacyBridge (app/LegacyBridge/X.h)",
                "safari-extension/Models/Up.cpp:1: safari-extension/Models -> safari-extension/host "
                "(safari-extension/host/X.h)",
                "safari-extension/Models/Vault.cpp:1: safari-extension/Models -> core/Vault (core/Vault/X.h)" }));
    }

    // The application's folders are stacked too: a row holds its folder and `ui/`, the longest row a
    // path starts with is its layer (the shell's windows sit high above the shell, the onboarding kit
    // below the onboarding's pages), and only the program includes the composition root. Each row is a
    // tree of one file; `printed` is empty when the include is allowed.
    void stacksTheApplicationsFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("printed");
        const auto refused = [](const QString& line) {
            return QStringList { line, "check-layers: 1 forbidden include(s)" };
        };
        QTest::newRow("feature on the shell's kit")
            << "app/MainWindow/ui/HomeView.cpp" << QByteArray("#include \"app/Shell/ui/TabContainer.h\"\n")
            << QStringList();
        QTest::newRow("page on the onboarding kit")
            << "app/Pairing/ui/PairingKeyView.cpp"
            << QByteArray("#include \"app/Onboarding/Flow/ui/RecoveryCodeField.h\"\n") << QStringList();
        QTest::newRow("onboarding kit including a page")
            << "app/Onboarding/Flow/OnboardingServices.h"
            << QByteArray("#include \"app/Onboarding/ChooseKeyTypeModel.h\"\n")
            << refused("app/Onboarding/Flow/OnboardingServices.h:1: app/Onboarding/Flow -> app/Onboarding "
                       "(app/Onboarding/ChooseKeyTypeModel.h)");
        QTest::newRow("shell including its windows")
            << "app/Shell/ui/QMSheet.cpp" << QByteArray("#include <app/Shell/Windows/ui/MainWindow.h>\n")
            << refused(
                   "app/Shell/ui/QMSheet.cpp:1: app/Shell -> app/Shell/Windows (app/Shell/Windows/ui/MainWindow.h)");
        QTest::newRow("windows on the screens")
            << "app/Shell/Windows/ui/MainTabView.cpp" << QByteArray("#include \"app/KeysScreens/ui/KeyTabView.h\"\n")
            << QStringList();
        QTest::newRow("proximity including the shell")
            << "app/Proximity/AutolockMonitor.h" << QByteArray("#include \"app/Shell/ShellKeys.h\"\n")
            << refused("app/Proximity/AutolockMonitor.h:1: app/Proximity -> app/Shell (app/Shell/ShellKeys.h)");
        QTest::newRow("screen including a screen above it")
            << "app/Pairing/ui/ScanningKeyView.h" << QByteArray("#include \"app/Onboarding/ui/OnboardingView.h\"\n")
            << refused("app/Pairing/ui/ScanningKeyView.h:1: app/Pairing -> app/Onboarding "
                       "(app/Onboarding/ui/OnboardingView.h)");
        QTest::newRow("screen including the composition root")
            << "app/MainWindow/ui/HomeView.cpp" << QByteArray("#include \"app/Composition/ui/SceneServices.h\"\n")
            << refused("app/MainWindow/ui/HomeView.cpp:1: app/MainWindow -> app/Composition "
                       "(app/Composition/ui/SceneServices.h)");
        QTest::newRow("windows including the composition root")
            << "app/Shell/Windows/ui/MainWindowScene.cpp" << QByteArray("#include \"app/Composition/ServiceKeys.h\"\n")
            << refused("app/Shell/Windows/ui/MainWindowScene.cpp:1: app/Shell/Windows -> app/Composition "
                       "(app/Composition/ServiceKeys.h)");
        QTest::newRow("composition root on the windows")
            << "app/Composition/ui/SceneServices.cpp"
            << QByteArray("#include \"app/Shell/Windows/ui/MainWindowScene.h\"\n") << QStringList();
        QTest::newRow("program on the composition root")
            << "app/main.cpp" << QByteArray("#include \"app/Composition/ui/SceneServices.h\"\n") << QStringList();
        QTest::newRow("folder without a row")
            << "app/Extras/Thing.cpp" << QByteArray("#include \"core/Foundation/Clock.h\"\n")
            << refused("app/Extras/Thing.cpp: in no layer of app/ (APP_ORDER needs a row for its folder)");
        QTest::newRow("file beside the program")
            << "app/Helpers.cpp" << QByteArray("int helper();\n")
            << refused("app/Helpers.cpp: in no layer of app/ (APP_ORDER needs a row for its folder)");
    }
    void stacksTheApplicationsFolders()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, printed);
        int exitCode = -1;
        QStringList actual;
        runCheck({ { path, contents } }, exitCode, actual);
        QCOMPARE(actual, printed);
        QCOMPARE(exitCode, printed.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "TestCheckLayers.moc"
