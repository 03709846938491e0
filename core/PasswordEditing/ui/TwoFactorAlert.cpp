#include "core/PasswordEditing/ui/TwoFactorAlert.h"

#include <QWidget>

#include "core/Account/AppContext.h"
#include "core/Account/ConfirmTwoFactorPinViewModel.h"
#include "core/Account/TwoFactorChecker.h"
#include "core/DesignKit/ui/PopoverOrSheet.h"
#include "core/PasswordEditing/ui/ConfirmTwoFactorPINView.h"

namespace quillmar {

TwoFactorAlert::TwoFactorAlert(
    QWidget* anchor, TwoFactorChecker& checker, const AppContext& context, NotificationCenter& center, Clock& clock)
    : QObject(anchor)
    , m_anchor(anchor)
    , m_checker(&checker)
    , m_inMainApplication(context.isMain())
    , m_center(center)
    , m_clock(clock)
{
    connect(&checker, &TwoFactorChecker::checkingTwoFactorChanged, this, &TwoFactorAlert::checkingChanged);
    if (checker.checkingTwoFactor()) {
        checkingChanged(true);
    }
}

void TwoFactorAlert::checkingChanged(bool checking)
{
    if (!checking) {
        if (m_presentation) {
            m_presentation->close();
        }
        return;
    }
    if (m_presentation || !m_anchor || !m_checker) {
        return;
    }
    QPointer<TwoFactorChecker> checker = m_checker;
    auto* model = new ConfirmTwoFactorPinViewModel(
        checker->user(),
        [checker](bool confirmed) {
            // A refusal leaves the action waiting until the checker replaces it.
            if (confirmed && checker) {
                checker->twoFactorConfirmed();
            }
        },
        &m_center);
    auto* view = new ConfirmTwoFactorPINView(model);
    m_presentation = PopoverOrSheet::present(
        m_anchor, view, m_inMainApplication, m_center, m_clock, PopoverOrSheet::Attachment::aboveLeadingPoint);
    // However it closes (confirmed, clicked away, Esc), the checker stops asking.
    connect(m_presentation, &QObject::destroyed, this, [checker] {
        if (checker) {
            checker->setCheckingTwoFactor(false);
        }
    });
}

} // namespace quillmar
