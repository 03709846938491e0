#pragma once

#include <QString>

#include "core/Crypto/PEM.h"
#include "tests/support/RsaTestKeys.h"

namespace quillmar::test {

// The RSA fixture's pair, as a vault's key pair is held once read.
inline PEM::KeyPair fixtureKeyPair()
{
    return { PEM::PublicKey(QString::fromLatin1(RsaPublicKey)),
        PEM::privateKeyFromString(QString::fromLatin1(RsaPrivateKeyPkcs1)) };
}

} // namespace quillmar::test
