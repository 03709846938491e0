#pragma once

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/OnboardingNavigationViewModel.h"
#include "app/Onboarding/OnboardingServices.h"
#include "app/Shell/OnboardingType.h"

class QStackedWidget;

namespace quillmar {

class NavigationStack;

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

    // The splash is done: the root screen replaces it, once.
    void uncover();

Q_SIGNALS:
    // "Close": the host ends its presentation (the sheet).
    void dismissRequested();

private:
    QWidget* rootView();
    QWidget* page(const Destination& destination);
    QWidget* seam(const QString& objectName, const QString& title, const QString& text);
    void followModel();
    void followStack();

    OnboardingServices m_services;
    OnboardingNavigationViewModel* m_viewModel;
    QStackedWidget* m_pages;
    QPointer<QWidget> m_splash;
    NavigationStack* m_stack;
    bool m_syncing = false;
};

} // namespace quillmar
