#include "core/Vault/VaultPasskeys.h"

#include <QCborMap>
#include <QDateTime>

#include "base/QMLogger.h"
#include "core/Foundation/URLUtil.h"
#include "core/Passkeys/AuthenticatorData.h"
#include "core/Vault/VaultPasskeyError.h"

namespace quillmar {

CredPasskey VaultPasskeys::makeCredPasskey(
    const QString& rpId, const QByteArray& userHandle, const PasskeyCredentialKeyPair& keyPair)
{
    return CredPasskey(
        PasskeyId(), rpId, userHandle, keyPair.algorithm(), keyPair.privateKey(), QDateTime::currentDateTimeUtc());
}

PasskeyCredentialKeyPair VaultPasskeys::keyPair(const CredPasskey& passkey)
{
    return PasskeyCredentialKeyPair(passkey.algorithm(), passkey.privateKey());
}

PasskeyAssertion VaultPasskeys::signWithPasskey(
    const CredPasskey& passkey, const QString& rpId, const QByteArray& clientDataHash)
{
    const auto credentialID = passkey.credentialIdBytes();
    if (!credentialID) {
        QMLogger::generic().error(u"Refusing to sign with a passkey without a valid id");
        throw VaultPasskeyError(VaultPasskeyErrorCode::missingCredentialId);
    }
    // An assertion for another site would let that site sign in as this passkey's user.
    if (!URLUtil::isSameHost(passkey.rpId(), rpId)) {
        throw VaultPasskeyError(VaultPasskeyErrorCode::relyingPartyMismatch);
    }
    const AuthenticatorData authenticatorData(rpId);
    const QByteArray signature = keyPair(passkey).sign(authenticatorData.rawData() + clientDataHash);
    return PasskeyAssertion { passkey.userHandle(), rpId, signature, clientDataHash, authenticatorData.rawData(),
        *credentialID };
}

PasskeyRegistrationCredential VaultPasskeys::registrationCredential(
    const CredPasskey& passkey, const PasskeyCredentialRegisterParameters& params)
{
    const auto credentialID = passkey.credentialIdBytes();
    if (!credentialID) {
        throw VaultPasskeyError(VaultPasskeyErrorCode::missingCredentialId);
    }
    const QByteArray publicKey = keyPair(passkey).publicKey();
    if (passkey.algorithm() != COSEAlgorithmIdentifier::es256) {
        throw PasskeyCredentialKeyPairError(PasskeyCredentialKeyPairErrorCode::unsupportedAlgorithm);
    }
    const AuthenticatorData authenticatorData(params.rpId, *credentialID, publicKey, COSEAlgorithmIdentifier::es256);
    QCborMap attestationObject;
    attestationObject.insert(QStringLiteral("fmt"), QStringLiteral("none"));
    attestationObject.insert(QStringLiteral("attStmt"), QCborMap());
    attestationObject.insert(QStringLiteral("authData"), authenticatorData.rawData());
    return PasskeyRegistrationCredential { params.rpId, params.clientDataHash, *credentialID,
        attestationObject.toCborValue().toCbor() };
}

CredPasskey VaultPasskeys::updatePasskey(
    VaultObject& item, const QString& rpId, const QByteArray& userHandle, const PasskeyCredentialKeyPair& keyPair)
{
    const CredPasskey passkey = makeCredPasskey(rpId, userHandle, keyPair);
    QList<VaultUsage> usages = item.usages();
    usages.removeIf([](const VaultUsage& usage) { return usage.type() == VaultUsage::UsageType::credPasskey; });
    usages.append(VaultUsage(passkey));
    item.setUsages(usages);
    item.updateTimestamp();
    return passkey;
}

void VaultPasskeys::appendPasskey(VaultObject& item, const CredPasskey& passkey)
{
    QList<VaultUsage> usages = item.usages();
    usages.append(VaultUsage(passkey));
    item.setUsages(usages);
}

} // namespace quillmar
