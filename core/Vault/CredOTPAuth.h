#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Crypto/OTPParams.h"
#include "core/Crypto/OneTimePassword.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

class Clock;

// An item's one-time-password usage: the otpauth address (or bare base-32 secret) under "uri". The
// text is kept as given; it is parsed only when a code is wanted or a form is checked.
class CredOTPAuth {
public:
    CredOTPAuth() = default;
    // Takes a stored usage dictionary unchanged.
    explicit CredOTPAuth(QJsonObject dictionary);

    // The record of `uri` when it parses; throws the parse's `OTPError` otherwise.
    static CredOTPAuth parseURI(const QString& uri);
    // The record of `uri`, unchecked (imports keep what they are given).
    static CredOTPAuth withURI(const QString& uri);

    static OTPParams parseOTPURI(const QString& text);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    QString uri() const;
    void setURI(const QString& uri);

    // The current code. Throws `OTPError`.
    OneTimePassword generateOTP() const;
    OneTimePassword generateOTP(const Clock& clock) const;

    friend bool operator==(const CredOTPAuth& a, const CredOTPAuth& b) { return a.uri() == b.uri(); }

private:
    RecordStorage m_storage;
};

} // namespace quillmar
