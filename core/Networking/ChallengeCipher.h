#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace quillmar {

class EncryptionKey;

// The challenge of an approval request as a phone key receives it: the hexadecimal challenge text
// ("<" ">" and blanks around it trimmed, inner blanks removed, an even count of digits in either
// case) enciphered with AES-ECB without padding under the key's AES key, written as upper-case hex.
namespace ChallengeCipher {

// The challenge text's bytes; nothing for an odd count of digits or any character but an ASCII
// hex digit between the trimmed ends.
std::optional<QByteArray> decodeHex(const QString& text);

// Nothing when the text is not hexadecimal or the cipher refuses it (not whole 16-byte blocks).
std::optional<QString> encrypt(const QString& challengeValue, const EncryptionKey& key);

} // namespace ChallengeCipher

} // namespace quillmar
