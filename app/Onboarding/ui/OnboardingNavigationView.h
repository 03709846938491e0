#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/Shell/OnboardingType.h"

class QStackedWidget;

namespace quillmar {

class MatchedGeometryTransition;
class NavigationStack;
class PairingLockViewModelProtocol;

// Hosts every onboarding flow: the splash first when one is given, then the root screen for the
// onboarding type, each pushed destination mapped to its screen, and "Close" on every screen of
// every flow but `login`. Its model is made once, with the container, and keeps the path.
class OnboardingNavigationView : public QWidget {
    Q_OBJECT

public:
    using Destination = OnboardingNavigationViewModel::Destination;

    // `splash` (taken over; may be null) shows until `uncover()`.
    OnboardingNavigationView(
        OnboardingType onboardingType, QWidget* splash, OnboardingServices services, QWidget* parent = nullptr);
    ~OnboardingNavigationView() override;

    OnboardingNavigationViewModel* viewModel() const { return m_viewModel; }
    // Other parts of the flow register the pages of their own path values (a discovered device) here.
    NavigationStack* navigationStack() const { return m_stack; }
    bool isShowingSplash() const;
    // The screen on top: the root, or the last pushed page.
    QWidget* currentPage() const;
    // Whether the flow offers "Close" (every type but `login`).
    bool hasCloseButton() const;

    // The splash is done and says so inside an animation, as it always does: the root screen fades in
    // over it and the logo travels from the splash to the root screen's header. Once.
    void uncover();
    // The same without animation: the root screen simply replaces the splash.
    void uncoverAtOnce();

    // The splash's fade while it runs (null otherwise); the logo's journey.
    QPropertyAnimation* splashFade() const { return m_splashFade; }
    MatchedGeometryTransition* logoTransition() const { return m_logoTransition; }

Q_SIGNALS:
    // "Close": the host ends its presentation (the sheet).
    void dismissRequested();

private:
    QWidget* rootView();
    QWidget* page(const Destination& destination);
    PairingLockViewModelProtocol* pairingLockModel(const LoginResponse& login, const LockId& lockId);
    void followModel();
    void followStack();
    void reveal(bool animated);
    void fadeOutSplash();

    OnboardingServices m_services;
    OnboardingNavigationViewModel* m_viewModel;
    QStackedWidget* m_pages;
    QPointer<QWidget> m_splash;
    NavigationStack* m_stack;
    MatchedGeometryTransition* m_logoTransition;
    QPointer<QPropertyAnimation> m_splashFade;
    bool m_syncing = false;
};

} // namespace quillmar
