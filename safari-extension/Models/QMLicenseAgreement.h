#pragma once

namespace quillmar::safari {

// Whether the user accepted the end-user agreement. Until the popover that asks for it exists, the
// extension treats it as not accepted unless told otherwise.
class QMLicenseAgreement {
public:
    bool isAccepted() const { return m_accepted; }
    void setAccepted(bool accepted) { m_accepted = accepted; }

private:
    bool m_accepted = false;
};

} // namespace quillmar::safari
