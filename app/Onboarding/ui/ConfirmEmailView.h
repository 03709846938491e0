#pragma once

#include <memory>

#include <QWidget>

class QPushButton;

namespace quillmar {

class AuthenticationWebProtocol;
class Clock;
class ConfirmEmailViewModel;
class OnboardingNavigationViewModel;

// "Confirm Email": waits for the link the service mailed, signing in every 5 seconds, and can ask for
// the mail again.
class ConfirmEmailView : public QWidget {
    Q_OBJECT

public:
    ConfirmEmailView(const QString& email, const QString& password, OnboardingNavigationViewModel& navigation,
        std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<Clock> clock,
        QWidget* parent = nullptr);
    ~ConfirmEmailView() override;

    ConfirmEmailViewModel* viewModel() const { return m_viewModel; }

private:
    ConfirmEmailViewModel* m_viewModel;
    QPushButton* m_resend;
};

} // namespace quillmar
