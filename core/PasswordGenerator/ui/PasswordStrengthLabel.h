#pragma once

#include <QLabel>

#include "core/Crypto/Password.h"

namespace quillmar {

// Shows one strength level: its description in bold footnote text, in the level's colour.
class PasswordStrengthLabel : public QLabel {
    Q_OBJECT

public:
    explicit PasswordStrengthLabel(Password::Strength strength, QWidget* parent = nullptr);

    Password::Strength strength() const { return m_strength; }
    void setStrength(Password::Strength strength);

private:
    Password::Strength m_strength;
};

} // namespace quillmar
