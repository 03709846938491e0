#pragma once

#include <QByteArray>
#include <QString>

namespace quillmar::test {

// The fake service's own check of a vault session signature: SHA-512 RSASSA-PKCS1-v1_5 under the
// account's public key (PEM), with OpenSSL directly rather than the client's code, so that a fault
// there cannot hide. False for a key or signature that does not read.
bool verifySessionSignature(const QString& publicKeyPem, const QByteArray& message, const QByteArray& signature);

} // namespace quillmar::test
