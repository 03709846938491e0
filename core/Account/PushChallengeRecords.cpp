#include "core/Account/PushChallengeRecords.h"

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/ChallengeCipher.h"

namespace quillmar {

std::optional<KeyChallenge> KeyChallenge::make(
    const SerialNumber& serialNumber, const EncryptionKey& encryptionKey, const QString& challengeValue)
{
    if (auto challenge = ChallengeCipher::encrypt(challengeValue, encryptionKey)) {
        return KeyChallenge { serialNumber.text(), *challenge };
    }
    return std::nullopt;
}

} // namespace quillmar
