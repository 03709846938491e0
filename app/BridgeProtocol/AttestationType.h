#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// A page's attestation conveyance preference, spelled on the wire as the case's own name. Only
// "direct" changes the registration reply (a self attestation); the other three get the reply of no
// preference, from which the extension builds a "none" attestation.
enum class AttestationType { direct, none, indirect, enterprise };

template <>
inline constexpr auto enumTable<AttestationType> = makeEnumTable<AttestationType, QStringView>(u"AttestationType",
    {
        { AttestationType::direct, u"direct" },
        { AttestationType::none, u"none" },
        { AttestationType::indirect, u"indirect" },
        { AttestationType::enterprise, u"enterprise" },
    });

} // namespace quillmar
