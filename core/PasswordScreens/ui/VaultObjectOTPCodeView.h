#pragma once

#include <QWidget>

#include "core/Vault/CredOTPAuth.h"

namespace quillmar {

class Clock;
class OTPCodeView;

namespace platform {
class Clipboard;
}

// The one-time-code field of an item's detail: the caption "one-time password" over the live code.
class VaultObjectOTPCodeView : public QWidget {
    Q_OBJECT

public:
    VaultObjectOTPCodeView(
        const CredOTPAuth& otpAuth, Clock& clock, platform::Clipboard& clipboard, QWidget* parent = nullptr);

    OTPCodeView* codeView() const { return m_code; }

private:
    OTPCodeView* m_code;
};

} // namespace quillmar
