#include "core/Networking/NetworkPaths.h"

namespace quillmar {

NetworkPath otpChallengePath(const QString& gatewayBaseAddress)
{
    return {QString(), PushChallengePathText.toString(), gatewayBaseAddress};
}

NetworkPath otpChallengeResponsePath(const QString& gatewayBaseAddress)
{
    return {QString(), ChallengeResponsePathText.toString(), gatewayBaseAddress};
}

} // namespace quillmar
