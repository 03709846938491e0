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
            { "app/Uses.cpp", "#include \"safari-extension/Models/X.h\"\n" },
        };
        int exitCode = -1;
        QStringList printed;
        runCheck(files, exitCode, printed);
        QCOMPARE(exitCode, 1);
        QCOMPARE(printed,
            (QStringList { "app/Uses.cpp:1: app -> safari-extension/Models (safari-extension/Models/X.h)",
                "check-layers: 4 forbidden include(s)",
                "safari-extension/Models/App.cpp:1: safari-extension/Models -> app/LegacyBridge (app/LegacyBridge/X.h)",
                "safari-extension/Models/Up.cpp:1: safari-extension/Models -> safari-extension/host "
                "(safari-extension/host/X.h)",
                "safari-extension/Models/Vault.cpp:1: safari-extension/Models -> core/Vault (core/Vault/X.h)" }));
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "TestCheckLayers.moc"
