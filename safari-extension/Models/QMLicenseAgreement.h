#pragma once

namespace quillmar::safari {

// Whether the user accepted the end-user agreement. Until the popover that asks for it exists, the
// extension treats it as not accepted.
class QMLicenseAgreement {
public:
    bool isAccepted() const { return false; }
};

} // namespace quillmar::safari
