#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// A passkey's signing algorithm by its IANA COSE number. Any number but the three known ones reads as
// `unsupported`, which is written as 0 and allows no key operation.
enum class COSEAlgorithmIdentifier { ed25519, es256, rs256, unsupported };

// The text is the case's name, as trace lines print it.
template <>
inline constexpr auto enumTable<COSEAlgorithmIdentifier> = makeEnumTable<COSEAlgorithmIdentifier, qint64>(
    u"COSEAlgorithmIdentifier",
    {
        { COSEAlgorithmIdentifier::ed25519, -8, u"ed25519" },
        { COSEAlgorithmIdentifier::es256, -7, u"es256" },
        { COSEAlgorithmIdentifier::rs256, -257, u"rs256" },
        { COSEAlgorithmIdentifier::unsupported, 0, u"unsupported" },
    },
    COSEAlgorithmIdentifier::unsupported);

} // namespace quillmar
