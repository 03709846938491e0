#include "app/Onboarding/ui/ConfirmEmailView.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/ConfirmEmailViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "base/QMLogger.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

ConfirmEmailView::ConfirmEmailView(const QString& email, const QString& password,
    OnboardingNavigationViewModel& navigation, std::shared_ptr<AuthenticationWebProtocol> authentication,
    std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(
          new ConfirmEmailViewModel(email, password, std::move(authentication), std::move(clock), navigation, this))
{
    setObjectName(QStringLiteral("confirmEmailView"));
    setWindowTitle(tr("Confirm Email"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addStretch();
    column->addWidget(new Headline(tr("Click the link we sent you to confirm your email"), body));
    column->addWidget(new SubHeadline(tr("Screen will automatically advance once confirmed"), body));
    column->addStretch();
    m_resend = new QPushButton(tr("Resend Confirmation Email"), body);
    m_resend->setObjectName(QStringLiteral("resendConfirmation"));
    m_resend->setAccessibleName(tr("Resend Confirmation Email"));
    TertiaryButtonStyle::apply(m_resend);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), body, this));
    connect(m_resend, &QPushButton::clicked, this, [this] {
        runDetached(m_viewModel->resendConfirmationEmail(), QMLogger::generic(), QStringLiteral("Confirmation resend"));
    });
    // The checks run from the screen's building on, and end with it.
    m_viewModel->start();
}

ConfirmEmailView::~ConfirmEmailView() = default;

} // namespace quillmar
