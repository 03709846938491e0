#include "app/BridgeProtocol/AuthenticatorAssertionResponse.h"

#include "app/BridgeProtocol/PublicKeyCredentialRequestOptions.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/VaultPasskeys.h"

namespace quillmar {

AuthenticatorAssertionResponse AuthenticatorAssertionResponse::make(
    const CredPasskey& passkey, const PublicKeyCredentialRequestOptions& options)
{
    const PasskeyAssertion assertion = VaultPasskeys::signWithPasskey(passkey, options.rpId, options.clientDataHash);
    return AuthenticatorAssertionResponse { assertion.credentialID, assertion.authenticatorData, assertion.signature,
        assertion.userHandle };
}

QJsonObject AuthenticatorAssertionResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("credentialId"), credentialId);
    json::put(object, QStringLiteral("authenticatorData"), authenticatorData);
    json::put(object, QStringLiteral("signature"), signature);
    json::put(object, QStringLiteral("userHandle"), userHandle);
    return object;
}

} // namespace quillmar
