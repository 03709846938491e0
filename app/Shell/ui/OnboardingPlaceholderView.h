#pragma once

#include <QWidget>

#include "app/Shell/OnboardingType.h"

class QStackedWidget;

namespace quillmar {

class SplashView;

// Stands in for the onboarding flow (sign-in, accounts, adding a key or lock) until it is built:
// the splash first, when given, then a page that names the flow asked for.
class OnboardingPlaceholderView : public QWidget {
    Q_OBJECT

public:
    OnboardingPlaceholderView(const OnboardingType& type, SplashView* splash, QWidget* parent = nullptr);

    bool isShowingSplash() const;
    void uncover();

    static QString flowTitle(const OnboardingType& type);

private:
    QStackedWidget* m_pages;
    SplashView* m_splash;
};

} // namespace quillmar
