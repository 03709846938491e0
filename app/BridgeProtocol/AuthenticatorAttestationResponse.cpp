#include "app/BridgeProtocol/AuthenticatorAttestationResponse.h"

#include "app/BridgeProtocol/PublicKeyCredentialCreationOptions.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/CredPasskey.h"
#include "core/Vault/VaultPasskeyError.h"
#include "core/Vault/VaultPasskeys.h"

namespace quillmar {

AuthenticatorAttestationResponse AuthenticatorAttestationResponse::make(
    const CredPasskey& passkey, const PublicKeyCredentialCreationOptions& options)
{
    const std::optional<QByteArray> credentialId = passkey.credentialIdBytes();
    if (!credentialId) {
        throw VaultPasskeyError(VaultPasskeyErrorCode::missingCredentialId);
    }
    const PasskeyCredentialKeyPair keyPair = VaultPasskeys::keyPair(passkey);
    const QByteArray publicKey = keyPair.publicKey();
    const bool direct = options.attestation == AttestationType::direct;
    if (direct && !options.clientDataHash) {
        throw Error(Error::Code::missingClientDataHash);
    }
    AuthenticatorAttestationResponse response { *credentialId,
        AuthenticatorData(options.rpId, *credentialId, publicKey, passkey.algorithm()), publicKey, passkey.algorithm(),
        std::nullopt, std::nullopt };
    if (direct) {
        response.signature = keyPair.packedSignature(response.authenticatorData, *options.clientDataHash);
        response.certificate = keyPair.createSelfSignedCertificate();
    }
    return response;
}

QJsonObject AuthenticatorAttestationResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("credentialId"), credentialId);
    json::put(object, QStringLiteral("authenticatorData"), authenticatorData);
    json::put(object, QStringLiteral("publicKey"), publicKey);
    json::put(object, QStringLiteral("publicKeyAlgorithm"), publicKeyAlgorithm);
    json::put(object, QStringLiteral("signature"), signature);
    json::put(object, QStringLiteral("certificate"), certificate);
    return object;
}

} // namespace quillmar
