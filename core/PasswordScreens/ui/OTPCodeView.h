#pragma once

#include <optional>

#include <QWidget>

#include "core/Crypto/OneTimePassword.h"
#include "core/PasswordScreens/OneTimeCodeText.h"
#include "core/Vault/CredOTPAuth.h"

class QLabel;

namespace quillmar {

class Clock;
class CopyClipboardButton;
class Timer;

namespace platform {
class Clipboard;
}

// The live one-time code of an item: one copy button across the line, holding the digits in two
// groups, a ring shrinking with the seconds left and the seconds themselves; a click anywhere on it
// copies the plain digits. Recomputed once a second while shown; a record that cannot make a code
// leaves one blank line.
class OTPCodeView : public QWidget {
    Q_OBJECT

public:
    OTPCodeView(CredOTPAuth otpAuth, Clock& clock, platform::Clipboard& clipboard, QWidget* parent = nullptr);

    const std::optional<OneTimePassword>& code() const { return m_code; }
    CopyClipboardButton* copyButton() const { return m_copy; }
    bool isTicking() const;
    OneTimeCodeText::RingColor ringColor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    CredOTPAuth m_otpAuth;
    Clock& m_clock;
    Timer* m_timer;
    std::optional<OneTimePassword> m_code;
    QLabel* m_blank;
    CopyClipboardButton* m_copy;
    QLabel* m_digits;
    QWidget* m_ring;
    QLabel* m_seconds;
};

} // namespace quillmar
