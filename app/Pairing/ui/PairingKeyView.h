#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/Flow/OnboardingServices.h"

class QProgressBar;

namespace quillmar {

class DiscoveredDevice;
class OnboardingNavigationViewModel;
class PairingFobIcon;
class PairingKeyViewModel;
class SheetHost;

// "Pairing Quillmar": pairs the key picked on the scanning screen and shows how far it got. A bar
// while the exchange runs; while a fob makes its key a spinner with a note, and the fob's picture
// loses its red light and flashes faster. Success completes the sign-in; a failure shows its banner
// and, 3 s later, steps back past the scanning screen. A first pairing that needs the recovery code
// asks for it in a sheet and pairs again with the vault key it opens.
class PairingKeyView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds StepBackDelay { 3 };

    PairingKeyView(LoginResponse login, std::shared_ptr<DiscoveredDevice> device,
        OnboardingNavigationViewModel& navigation, const OnboardingServices& services, QWidget* parent = nullptr);
    ~PairingKeyView() override;

    PairingKeyViewModel* viewModel() const { return m_viewModel; }
    QProgressBar* progressBar() const { return m_bar; }
    // The spinner and its note: they keep their place and are only made transparent.
    bool showsGeneratingKey() const;
    // The fob's picture; none for a phone.
    PairingFobIcon* fobIcon() const { return m_fobIcon; }
    SheetHost* recoverySheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pair();
    void followProgress();
    void followRecoveryFlag(bool need);

    LoginResponse m_login;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    OnboardingServices m_services;
    std::shared_ptr<platform::BluetoothRadio> m_radio;
    PairingKeyViewModel* m_viewModel = nullptr;
    QProgressBar* m_bar;
    QWidget* m_generating;
    PairingFobIcon* m_fobIcon = nullptr;
    QPointer<SheetHost> m_sheet;
};

} // namespace quillmar
