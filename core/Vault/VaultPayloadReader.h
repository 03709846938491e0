#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/Vault/DecryptedVaultRawObject.h"

namespace quillmar {

// An opened item payload, its login apart: `username` and `password`, when the payload holds them as
// text, were read into strings of their own, and `rest` holds the payload with those two values
// blank. Otherwise (no such text, or a payload only Qt's reader could judge) they are none and
// `rest` is the whole payload.
struct OpenedPayload {
    DecryptedVaultRawObject rest;
    std::optional<QString> username;
    std::optional<QString> password;

    // The payload as one dictionary, the login written back.
    DecryptedVaultRawObject whole() const;
};

// Reads opened item payloads one after another, on one thread at a time, so that what a vault's
// items are opened with is not left behind in memory: Qt's JSON reader copies every text it reads
// into buffers that it frees without clearing them (and grows by copying), so a password read by it
// stays readable in freed memory long after the vault ended. Here the login is found with simdjson
// in a text buffer of the reader's own, read straight into the strings the item keeps (and wipes at
// sign-out), and blanked in the buffer before Qt reads the rest. Every buffer the text passes through
// is overwritten with zeros before it is reused for another text, replaced by a larger one or freed.
class VaultPayloadReader {
public:
    VaultPayloadReader();
    ~VaultPayloadReader();
    VaultPayloadReader(const VaultPayloadReader&) = delete;
    VaultPayloadReader& operator=(const VaultPayloadReader&) = delete;

    // The payload of opened bytes: JSON text in UTF-8, UTF-16 or UTF-32 of either byte order. None
    // when the text is no JSON object.
    std::optional<OpenedPayload> read(QByteArrayView plaintext);

private:
    struct Parser;

    // Puts `plaintext` as UTF-8 into the text buffer with the blanks the JSON parser reads past its
    // end; false when it is no Unicode text.
    bool takeText(QByteArrayView plaintext);
    // Room for `size` bytes of text and what follows it; the old buffer is wiped when replaced.
    char* textRoom(qsizetype size);
    // Finds the login in the text taken, reads it into `payload` and blanks it in the text; false
    // when the text is left to Qt's reader as it is.
    bool takeLogin(OpenedPayload& payload);

    std::unique_ptr<Parser> m_parser;
    QByteArray m_buffer;
    qsizetype m_textSize = 0;
};

} // namespace quillmar
