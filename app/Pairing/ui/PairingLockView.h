#pragma once

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/Flow/OnboardingServices.h"

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace quillmar {

class BluetoothDisabledView;
class BluetoothStateAlert;
class OnboardingNavigationViewModel;
class PairingLockViewModelProtocol;

// "Pairing Lock": pairs this computer as a lock of the user's phone key and shows how far it got.
// Success completes the sign-in. A signed-out account starts the onboarding over; a pairing turned
// down on the phone changes nothing; any other failure shows its banner and the screen goes 2 s later.
// Leaving the screen stops the pairing.
class PairingLockView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds CloseDelay { 2 };

    // `model` is taken over.
    PairingLockView(PairingLockViewModelProtocol* model, OnboardingNavigationViewModel& navigation,
        const OnboardingServices& services, QWidget* parent = nullptr);
    ~PairingLockView() override;

    PairingLockViewModelProtocol* viewModel() const { return m_viewModel; }
    QWidget* currentContent() const;
    QLabel* progressText() const { return m_text; }
    QProgressBar* progressBar() const { return m_bar; }
    // Whether the spinner shows (it keeps its room either way).
    bool showsSpinner() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startPairing();
    void followProgress();
    void showBluetoothAlert(bool show);
    void failed(std::exception_ptr error);

    PairingLockViewModelProtocol* m_viewModel;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    OnboardingServices m_services;
    QStackedWidget* m_contents;
    BluetoothDisabledView* m_disabled;
    QWidget* m_pairing;
    QLabel* m_text;
    QWidget* m_spinner;
    QProgressBar* m_bar;
    QPointer<BluetoothStateAlert> m_alert;
};

} // namespace quillmar
