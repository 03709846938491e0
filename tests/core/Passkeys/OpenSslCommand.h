#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "core/Passkeys/COSEAlgorithmIdentifier.h"

// The `openssl` command line as an independent second implementation: what our code writes is read
// and checked by another code path than the one that wrote it.
namespace quillmar::test::openssl {

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qWarning("cannot write %s", qPrintable(path));
    }
    return path;
}

// The command's standard output; none when it fails or cannot be started.
inline std::optional<QByteArray> run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60'000)) {
        qWarning("openssl could not be run: %s", qPrintable(process.errorString()));
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// A raw Ed25519 public key as the SubjectPublicKeyInfo the command reads.
inline QByteArray ed25519Spki(const QByteArray& raw)
{
    return QByteArray::fromHex("302a300506032b6570032100") + raw;
}

// True when `openssl pkeyutl -verify` accepts `signature` of `data` under `publicKey` (in the form
// PasskeyCredentialKeyPair::publicKey gives for `algorithm`).
inline bool verifies(
    COSEAlgorithmIdentifier algorithm, const QByteArray& publicKey, const QByteArray& data, const QByteArray& signature)
{
    QTemporaryDir dir;
    const bool ed25519 = algorithm == COSEAlgorithmIdentifier::ed25519;
    QStringList arguments { QStringLiteral("pkeyutl"), QStringLiteral("-verify"), QStringLiteral("-pubin"),
        QStringLiteral("-keyform"), QStringLiteral("DER"), QStringLiteral("-inkey"),
        writeFile(dir, QStringLiteral("public.der"), ed25519 ? ed25519Spki(publicKey) : publicKey),
        QStringLiteral("-rawin"), QStringLiteral("-in"), writeFile(dir, QStringLiteral("data"), data),
        QStringLiteral("-sigfile"), writeFile(dir, QStringLiteral("signature"), signature) };
    if (!ed25519) {
        arguments << QStringLiteral("-digest") << QStringLiteral("sha256");
    }
    return run(arguments).has_value();
}

// The public key that the command derives from a DER private key: the SubjectPublicKeyInfo of an EC
// key, the PKCS #1 RSAPublicKey of an RSA key.
inline std::optional<QByteArray> derivedPublicKey(COSEAlgorithmIdentifier algorithm, const QByteArray& privateKey)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("private.der"), privateKey);
    if (algorithm == COSEAlgorithmIdentifier::rs256) {
        return run({ QStringLiteral("rsa"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
            path, QStringLiteral("-RSAPublicKey_out"), QStringLiteral("-outform"), QStringLiteral("DER") });
    }
    return run({ QStringLiteral("pkey"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), path,
        QStringLiteral("-pubout"), QStringLiteral("-outform"), QStringLiteral("DER") });
}

} // namespace quillmar::test::openssl
