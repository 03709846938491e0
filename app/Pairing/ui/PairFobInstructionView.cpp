#include "app/Pairing/ui/PairFobInstructionView.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/Pairing/ui/PairingFobIcon.h"
#include "core/DesignKit/ButtonRole.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/SubHeadline.h"

namespace quillmar {

PairFobInstructionView::PairFobInstructionView(
    LoginResponse login, OnboardingNavigationViewModel& navigation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pairFobInstructionView"));
    setWindowTitle(tr("Pairing Instruction"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::large));
    column->addStretch();
    auto* instruction = new SubHeadline(
        tr("Hold the fob button for 7 seconds until the red & blue lights are flashing, then press \"Search\" "
           "button below."),
        body);
    instruction->setObjectName(QStringLiteral("instruction"));
    column->addWidget(instruction);
    // The fob as it looks in pairing mode: both lights flashing.
    auto* fob = new PairingFobIcon(64, body);
    fob->setObjectName(QStringLiteral("fobPicture"));
    column->addWidget(fob, 0, Qt::AlignHCenter);
    m_search = new QPushButton(tr("Search"), body);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setStyleSheet(ButtonStyleSheet::primary(ButtonRole::none));
    m_search->setCursor(Qt::PointingHandCursor);
    // Return presses it once the keyboard is on it, as Space does, also where the onboarding is no
    // dialog (the main window at first start).
    m_search->setAutoDefault(true);
    column->addWidget(m_search, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), body, this));

    // Always a fob search: the phone key has its own way in.
    connect(m_search, &QPushButton::clicked, this, [navigation = QPointer(&navigation), login = std::move(login)] {
        if (navigation) {
            navigation->push(OnboardingNavigationViewModel::Destination::KeySearching { login, false });
        }
    });
}

} // namespace quillmar
