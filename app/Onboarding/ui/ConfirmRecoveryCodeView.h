#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

namespace quillmar {

class AppManager;
class ConfirmRecoveryCodeViewModel;
class OnboardingNavigationViewModel;
class RecoveryCodeField;
class RecoveryServiceProtocol;

// "Enter Recovery Code": the strategy's prompt over the code field. A confirmed code completes the
// sign-in; a login the service no longer knows sends the flow back to its first page.
class ConfirmRecoveryCodeView : public QWidget {
    Q_OBJECT

public:
    ConfirmRecoveryCodeView(std::shared_ptr<RecoveryServiceProtocol> recoveryService,
        OnboardingNavigationViewModel& navigation, AppManager* appManager, QWidget* parent = nullptr);
    ~ConfirmRecoveryCodeView() override;

    ConfirmRecoveryCodeViewModel* viewModel() const { return m_viewModel; }
    RecoveryCodeField* field() const { return m_field; }
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    // A confirmation ended (whatever its outcome).
    void confirmationFinished();

private:
    void confirmAction();

    QPointer<OnboardingNavigationViewModel> m_navigation;
    QPointer<AppManager> m_appManager;
    ConfirmRecoveryCodeViewModel* m_viewModel;
    RecoveryCodeField* m_field;
    bool m_loading = false;
};

} // namespace quillmar
