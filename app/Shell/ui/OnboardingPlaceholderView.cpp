#include "app/Shell/ui/OnboardingPlaceholderView.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Shell/ui/LogoHeaderComponent.h"
#include "app/Shell/ui/SplashView.h"

namespace quillmar {

QString OnboardingPlaceholderView::flowTitle(const OnboardingType& type)
{
    switch (type.kind) {
    case OnboardingType::Kind::addLock:
        return QObject::tr("Add a lock for %1").arg(type.email);
    case OnboardingType::Kind::addKey:
        return QObject::tr("Add a key for %1").arg(type.email);
    case OnboardingType::Kind::login:
        return QObject::tr("Sign in");
    case OnboardingType::Kind::manageAccounts:
        return QObject::tr("Manage accounts");
    }
    return {};
}

OnboardingPlaceholderView::OnboardingPlaceholderView(const OnboardingType& type, SplashView* splash, QWidget* parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_splash(splash)
{
    setObjectName(QStringLiteral("onboarding"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto* flow = new QWidget(m_pages);
    flow->setObjectName(QStringLiteral("onboardingFlow"));
    auto* flowLayout = new QVBoxLayout(flow);
    flowLayout->addStretch();
    flowLayout->addWidget(new LogoHeaderComponent(flow));
    auto* title = new QLabel(flowTitle(type), flow);
    title->setObjectName(QStringLiteral("onboardingTitle"));
    title->setAlignment(Qt::AlignCenter);
    flowLayout->addWidget(title);
    auto* missing = new QLabel(tr("This step is not available in this build yet."), flow);
    missing->setAlignment(Qt::AlignCenter);
    flowLayout->addWidget(missing);
    flowLayout->addStretch();

    if (m_splash) {
        m_pages->addWidget(m_splash);
    }
    m_pages->addWidget(flow);
}

bool OnboardingPlaceholderView::isShowingSplash() const
{
    return m_splash && m_pages->currentWidget() == m_splash;
}

void OnboardingPlaceholderView::uncover()
{
    m_pages->setCurrentIndex(m_pages->count() - 1);
}

} // namespace quillmar
