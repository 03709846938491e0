#include "app/Onboarding/ui/ConfirmRecoveryCodeView.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/Onboarding/ConfirmRecoveryCodeViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/Onboarding/Flow/ui/RecoveryCodeField.h"
#include "app/Shell/AppManager.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/FocusOnAppear.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace confirmrecoverycodeview {

QCoro::Task<> confirm(QPointer<ConfirmRecoveryCodeView> view, QPointer<ConfirmRecoveryCodeViewModel> model,
    QPointer<OnboardingNavigationViewModel> navigation, QPointer<AppManager> appManager,
    std::function<void(bool)> setLoading)
{
    setLoading(true);
    auto task = model->confirm();
    const ConfirmRecoveryCodeViewModel::Outcome outcome = co_await task;
    switch (outcome.kind) {
    case ConfirmRecoveryCodeViewModel::Outcome::Kind::signedIn:
        if (appManager && outcome.user)
            appManager->completeSignIn(outcome.user);
        break;
    case ConfirmRecoveryCodeViewModel::Outcome::Kind::startOver:
        if (navigation)
            navigation->resetPath();
        break;
    case ConfirmRecoveryCodeViewModel::Outcome::Kind::failed:
        break;
    }
    if (view)
        setLoading(false);
}

} // namespace confirmrecoverycodeview

ConfirmRecoveryCodeView::ConfirmRecoveryCodeView(std::shared_ptr<RecoveryServiceProtocol> recoveryService,
    OnboardingNavigationViewModel& navigation, AppManager* appManager, QWidget* parent)
    : QWidget(parent)
    , m_navigation(&navigation)
    , m_appManager(appManager)
    , m_viewModel(new ConfirmRecoveryCodeViewModel(std::move(recoveryService), this))
{
    setObjectName(QStringLiteral("confirmRecoveryCodeView"));
    setWindowTitle(tr("Enter Recovery Code"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::standard));
    column->addStretch();
    auto* prompt = new QLabel(m_viewModel->prompt(), body);
    prompt->setObjectName(QStringLiteral("recoveryPrompt"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignCenter);
    column->addWidget(prompt);
    m_field = new RecoveryCodeField([this] { confirmAction(); }, body);
    column->addWidget(m_field);
    // The code is all the screen asks for; the choice that led here may have left the keyboard nowhere.
    focusOnAppear(m_field->lineEdit());
    column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), body, this));

    connect(m_field, &RecoveryCodeField::recoveryCodeEdited, m_viewModel,
        &ConfirmRecoveryCodeViewModel::setRecoveryCodeString);
    connect(m_viewModel, &ConfirmRecoveryCodeViewModel::invalidCodeChanged, this,
        [this] { m_field->setShowError(m_viewModel->invalidCode()); });
}

ConfirmRecoveryCodeView::~ConfirmRecoveryCodeView() = default;

void ConfirmRecoveryCodeView::confirmAction()
{
    // The model refuses a second confirmation while one runs; Return is the only way to ask twice.
    if (m_viewModel->isBusy())
        return;
    QPointer<ConfirmRecoveryCodeView> self(this);
    auto setLoading = [self](bool loading) {
        if (!self)
            return;
        self->m_loading = loading;
        self->m_field->setLoading(loading);
        if (!loading)
            Q_EMIT self->confirmationFinished();
    };
    runDetached(confirmrecoverycodeview::confirm(self, m_viewModel, m_navigation, m_appManager, setLoading),
        QMLogger::generic(), QStringLiteral("Recovery code confirmation"));
}

} // namespace quillmar
