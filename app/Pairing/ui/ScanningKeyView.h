#pragma once

#include <chrono>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/Flow/OnboardingServices.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quillmar {

class BluetoothDisabledView;
class BluetoothStateAlert;
class DiscoveredDevice;
class OnboardingNavigationViewModel;
class ScanningKeyViewModel;
class SetupWebClient;
class Timer;

// "Searching Quillmar": looks for fobs (or phone keys) in pairing mode and lists them; picking one
// pushes it onto the onboarding path, where it opens the pairing screen. Scans each time it appears,
// once Bluetooth may be used. With nothing found after 5 s it adds a hint.
class ScanningKeyView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds HintDelay { 5 };

    ScanningKeyView(LoginResponse login, bool isQuillmarGo, OnboardingNavigationViewModel& navigation,
        const OnboardingServices& services, QWidget* parent = nullptr);
    ~ScanningKeyView() override;

    ScanningKeyViewModel* viewModel() const { return m_viewModel; }
    // The content on show: the Bluetooth notice, the waiting view or the list.
    QWidget* currentContent() const;
    bool showsInstruction() const { return m_showInstruction; }
    BluetoothStateAlert* bluetoothAlert() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startScanning();
    void refresh();
    void rebuildList();
    void showBluetoothAlert(bool show);

    QPointer<OnboardingNavigationViewModel> m_navigation;
    WindowOpener* m_opener;
    std::shared_ptr<SetupWebClient> m_setup;
    ScanningKeyViewModel* m_viewModel;
    Timer* m_timer;
    bool m_showInstruction = false;
    QStackedWidget* m_contents;
    BluetoothDisabledView* m_disabled;
    QWidget* m_waiting;
    QString m_instruction;
    QLabel* m_hint;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QPointer<BluetoothStateAlert> m_alert;
    QList<std::shared_ptr<DiscoveredDevice>> m_shown;
    struct KeepAlive {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<Clock> clock;
    } m_keepAlive;
};

} // namespace quillmar
