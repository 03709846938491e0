#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "base/EnumTable.h"

namespace quillmar {

// The hash function of the one-time-password generator.
enum class OTPAlgorithm { Sha1, Sha256, Sha512 };

template <>
inline constexpr auto enumTable<OTPAlgorithm> = makeEnumTable<OTPAlgorithm, QStringView>(u"OTPAlgorithm",
    {
        { OTPAlgorithm::Sha1, u"SHA1" },
        { OTPAlgorithm::Sha256, u"SHA256" },
        { OTPAlgorithm::Sha512, u"SHA512" },
    });

// The algorithm a name gives, compared after upper-casing it ("sha256" works); nothing otherwise.
std::optional<OTPAlgorithm> otpAlgorithmFromRawValue(const QString& name);

// The parameters of a time-based one-time password, identified by their secret.
struct OTPParams {
    QByteArray secret;
    int period = 30;
    OTPAlgorithm algorithm = OTPAlgorithm::Sha1;
    int digits = 6;
    std::optional<QString> issuer;

    const QByteArray& id() const { return secret; }

    friend bool operator==(const OTPParams&, const OTPParams&) = default;
};

} // namespace quillmar
