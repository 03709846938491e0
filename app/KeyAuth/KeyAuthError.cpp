#include "app/KeyAuth/KeyAuthError.h"

namespace quillmar {

int attErrorCode(KeyAuthError error)
{
    switch (error) {
    case KeyAuthError::success:
        return 0x00;
    case KeyAuthError::lockNotFound:
        return 0x05; // insufficient authentication
    case KeyAuthError::insufficientEncryption:
        return 0x0F;
    case KeyAuthError::wrongState:
        return 0x11; // insufficient resources
    case KeyAuthError::unlikelyError:
        return 0x0E;
    case KeyAuthError::notSupported:
        return 0x06; // request not supported
    }
    return 0x0E;
}

std::optional<KeyAuthError> keyAuthErrorFromAttCode(int code)
{
    switch (code) {
    case 0x00:
        return KeyAuthError::success;
    case 0x05:
        return KeyAuthError::lockNotFound;
    case 0x0F:
        return KeyAuthError::insufficientEncryption;
    case 0x0E:
        return KeyAuthError::unlikelyError;
    case 0x06:
        return KeyAuthError::notSupported;
    default:
        return std::nullopt;
    }
}

} // namespace quillmar
