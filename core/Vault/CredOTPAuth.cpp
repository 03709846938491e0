#include "core/Vault/CredOTPAuth.h"

#include "core/Crypto/OTPAuth.h"
#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

CredOTPAuth::CredOTPAuth(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredOTPAuth CredOTPAuth::parseURI(const QString& uri)
{
    OTPAuth::parseOTPURI(uri);
    return withURI(uri);
}

CredOTPAuth CredOTPAuth::withURI(const QString& uri)
{
    CredOTPAuth record;
    record.setURI(uri);
    return record;
}

OTPParams CredOTPAuth::parseOTPURI(const QString& text)
{
    return OTPAuth::parseOTPURI(text);
}

QString CredOTPAuth::uri() const
{
    return m_storage.text(vaultKeys::Uri);
}

void CredOTPAuth::setURI(const QString& uri)
{
    m_storage.set(vaultKeys::Uri, uri);
}

OneTimePassword CredOTPAuth::generateOTP() const
{
    return OTPAuth::generateOTP(uri());
}

OneTimePassword CredOTPAuth::generateOTP(const Clock& clock) const
{
    return OTPAuth::generateOTP(uri(), clock);
}

} // namespace quillmar
