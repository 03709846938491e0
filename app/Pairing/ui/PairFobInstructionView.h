#pragma once

#include <QWidget>

#include "core/Account/LoginResponse.h"

class QPushButton;

namespace quillmar {

class OnboardingNavigationViewModel;
class PairingFobIcon;

// "Pairing Instruction": how to put a fob into pairing mode, and "Search", which looks for fobs.
class PairFobInstructionView : public QWidget {
    Q_OBJECT

public:
    PairFobInstructionView(LoginResponse login, OnboardingNavigationViewModel& navigation, QWidget* parent = nullptr);

    QPushButton* searchButton() const { return m_search; }

private:
    QPushButton* m_search;
};

} // namespace quillmar
