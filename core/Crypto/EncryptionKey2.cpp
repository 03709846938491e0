#include "core/Crypto/EncryptionKey2.h"

namespace quillmar {

EncryptionKey2 EncryptionKey2::throwaway()
{
    // The peer is a real key pair too: random bytes are almost never a point on the curve.
    const EllipticCurve2 local;
    const EllipticCurve2 remote;
    return local.deriveKey(remote.publicKey(), makeSalt());
}

} // namespace quillmar
