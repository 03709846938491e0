#pragma once

#include <QPointer>
#include <QWidget>

#include "core/Account/LoginResponse.h"

class QMessageBox;
class QPushButton;
class QStackedWidget;

namespace quillmar {

class DownloadLockAppViewModel;
class OnboardingNavigationViewModel;
class Timer;
struct OnboardingServices;

// "Waiting Lock App": tells the user where to get the lock application and waits, asking the service
// every few seconds, until a computer has become a lock for the login; then the lock pairing follows.
// A page shown again after it was covered offers "Retry" instead of waiting on its own.
class DownloadLockAppView : public QWidget {
    Q_OBJECT

public:
    // The address of the lock application's download page, as the page shows it.
    static const QString DownloadAddress;
    // From the page's first showing to its first question.
    static constexpr std::chrono::seconds StartDelay { 1 };

    DownloadLockAppView(const LoginResponse& login, OnboardingNavigationViewModel& navigation,
        const OnboardingServices& services, QWidget* parent = nullptr);
    ~DownloadLockAppView() override;

    DownloadLockAppViewModel* viewModel() const { return m_viewModel; }
    bool showsRetryButton() const;
    // The "Already Paired" alert while it is open.
    QMessageBox* alreadyPairedAlert() const { return m_alert; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setShowRetryButton(bool show);
    void retry();
    void showAlreadyPaired(bool show);

    DownloadLockAppViewModel* m_viewModel;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    QStackedWidget* m_waitOrRetry;
    QWidget* m_waiting;
    QPushButton* m_retry;
    Timer* m_startDelay;
    QPointer<QMessageBox> m_alert;
    bool m_startPairing = false;
};

} // namespace quillmar
