#include "app/Onboarding/ui/RegisterUserView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/RegisterUserViewModel.h"
#include "app/Onboarding/ui/ErrorLabel.h"
#include "base/QMLogger.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace registeruserview {

// A field with its error line under it, as one section's content.
QWidget* fieldWithError(QWidget* field, ErrorLabel* error)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, int(Spacing::small), 0, int(Spacing::small));
    layout->setSpacing(int(Spacing::tiny));
    // The kit's filled box gives the borderless field its ground on the dark form.
    layout->addWidget(new InputFieldContainer(std::nullopt, std::nullopt, field));
    layout->addWidget(error);
    return box;
}

} // namespace registeruserview

RegisterUserView::RegisterUserView(const QString& email, OnboardingNavigationViewModel& navigation,
    std::shared_ptr<AuthenticationWebProtocol> authentication, QWidget* parent)
    : QWidget(parent)
    , m_navigation(&navigation)
    , m_viewModel(new RegisterUserViewModel(email, std::move(authentication), this))
{
    setObjectName(QStringLiteral("registerUserView"));
    setWindowTitle(tr("Register User"));
    auto* form = new QMForm(this);
    // The form's scroll area is styled by a style sheet, which hides the window's palette from the
    // labels inside it: they take the text colour the same way.
    form->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colorOf(ColorName::primary).name()));

    auto* address = new QLabel(email);
    address->setObjectName(QStringLiteral("registerEmail"));
    address->setTextFormat(Qt::PlainText);
    form->addSection(new QMSection(tr("Email"), address));

    m_name = new QMTextField(tr("Your Name"), TextContentType::text, QMTextField::Autocapitalization::words, false);
    m_name->setObjectName(QStringLiteral("registerName"));
    m_name->setAccessibleName(tr("Your Name"));
    m_nameError = new ErrorLabel;
    m_nameError->setObjectName(QStringLiteral("nameError"));
    form->addSection(new QMSection(tr("Name"), registeruserview::fieldWithError(m_name, m_nameError)));

    m_password = new PasswordField(tr("Password"));
    m_password->setObjectName(QStringLiteral("registerPassword"));
    m_password->setAccessibleName(tr("Password"));
    m_passwordError = new ErrorLabel;
    m_passwordError->setObjectName(QStringLiteral("passwordError"));
    form->addSection(new QMSection(tr("Password"), registeruserview::fieldWithError(m_password, m_passwordError)));

    m_confirmPassword = new PasswordField(tr("Confirm Password"));
    m_confirmPassword->setObjectName(QStringLiteral("registerConfirmPassword"));
    m_confirmPassword->setAccessibleName(tr("Confirm Password"));
    m_confirmPasswordError = new ErrorLabel;
    m_confirmPasswordError->setObjectName(QStringLiteral("confirmPasswordError"));
    form->addSection(new QMSection(
        tr("Confirm Password"), registeruserview::fieldWithError(m_confirmPassword, m_confirmPasswordError)));

    m_register = new QPushButton(tr("Register"));
    m_register->setObjectName(QStringLiteral("registerButton"));
    m_register->setAccessibleName(tr("Register"));
    form->addSection(new SectionFooterButton(m_register));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    connect(m_name, &QLineEdit::textEdited, m_viewModel, &RegisterUserViewModel::setName);
    connect(m_password, &QLineEdit::textEdited, m_viewModel, &RegisterUserViewModel::setPassword);
    connect(m_confirmPassword, &QLineEdit::textEdited, m_viewModel, &RegisterUserViewModel::setConfirmPassword);
    // Validation trims the name: the field shows what will be sent.
    connect(m_viewModel, &RegisterUserViewModel::nameChanged, this, [this] {
        if (m_name->text() != m_viewModel->name())
            m_name->setText(m_viewModel->name());
    });
    connect(m_viewModel, &RegisterUserViewModel::errorsChanged, this, &RegisterUserView::refreshErrors);
    connect(m_register, &QPushButton::clicked, this, &RegisterUserView::registerAction);
    refreshErrors();
}

RegisterUserView::~RegisterUserView() = default;

void RegisterUserView::refreshErrors()
{
    m_nameError->setText(m_viewModel->nameError());
    m_passwordError->setText(m_viewModel->passwordError());
    m_confirmPasswordError->setText(m_viewModel->confirmPasswordError());
}

void RegisterUserView::registerAction()
{
    if (!m_navigation)
        return;
    runDetached(m_viewModel->submit(*m_navigation), QMLogger::generic(), QStringLiteral("Registration"));
}

} // namespace quillmar
