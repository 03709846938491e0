#include "app/KeysScreens/ui/DownloadLockAppView.h"

#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/KeysScreens/DownloadLockAppViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/Pairing/ui/PairingScreenParts.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"

namespace quillmar {

const QString DownloadLockAppView::DownloadAddress = QStringLiteral("www.quillmar.com/lock-app");

DownloadLockAppView::DownloadLockAppView(const LoginResponse& login, OnboardingNavigationViewModel& navigation,
    const OnboardingServices& services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(new DownloadLockAppViewModel(login, services.setupWeb, services.userStore, services.clock, this))
    , m_navigation(&navigation)
{
    setObjectName(QStringLiteral("downloadLockAppView"));
    setWindowTitle(tr("Waiting Lock App"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::standard));
    column->addStretch();
    column->addWidget(new Headline(tr("A  lock app is required"), body));
    column->addWidget(new SubHeadline(
        tr("Navigate to this website on your computer to download the lock app, and begin the setup process."), body));
    column->addWidget(
        pairingscreen::symbol(QStringLiteral("desktopcomputer.and.arrow.down"), 48, body), 0, Qt::AlignHCenter);
    auto* address = new QLabel(DownloadAddress, body);
    address->setObjectName(QStringLiteral("downloadAddress"));
    address->setFont(fontFor(FontStyle::bold, address->font()));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(address, 0, Qt::AlignHCenter);
    column->addStretch();

    m_waitOrRetry = new QStackedWidget(body);
    m_waiting = new QWidget;
    m_waiting->setObjectName(QStringLiteral("waitingToPair"));
    auto* waiting = new QVBoxLayout(m_waiting);
    auto* spinner = new ActivityIndicator(m_waiting);
    spinner->setFixedSize(32, 32);
    waiting->addWidget(spinner, 0, Qt::AlignHCenter);
    waiting->addWidget(new QLabel(tr("Waiting to pair..."), m_waiting), 0, Qt::AlignHCenter);
    m_waitOrRetry->addWidget(m_waiting);
    auto* retryPane = new QWidget;
    auto* retryRow = new QVBoxLayout(retryPane);
    m_retry = new QPushButton(tr("Retry"), retryPane);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAccessibleName(tr("Retry"));
    retryRow->addWidget(m_retry, 0, Qt::AlignCenter);
    m_waitOrRetry->addWidget(retryPane);
    m_waitOrRetry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_waitOrRetry);
    column->addStretch();
    auto* loggedIn = new QLabel(tr("Logged in as ") + login.email, body);
    loggedIn->setObjectName(QStringLiteral("loggedInAs"));
    column->addWidget(loggedIn, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), body, this));

    m_startDelay = pairingscreen::clock(services).createTimer(this);
    m_startDelay->setSingleShot(true);
    connect(m_startDelay, &Timer::timeout, this, [this] {
        if (m_navigation) {
            m_viewModel->startPolling(*m_navigation);
        }
    });
    connect(m_retry, &QPushButton::clicked, this, &DownloadLockAppView::retry);
    connect(m_viewModel, &DownloadLockAppViewModel::isLockAlreadyPairedChanged, this,
        &DownloadLockAppView::showAlreadyPaired);
}

DownloadLockAppView::~DownloadLockAppView()
{
    if (m_alert) {
        m_alert->close();
    }
}

bool DownloadLockAppView::showsRetryButton() const
{
    return m_waitOrRetry->currentWidget() != m_waiting;
}

void DownloadLockAppView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_startPairing) {
        return;
    }
    m_startDelay->start(StartDelay);
    m_startPairing = true;
}

void DownloadLockAppView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // A page that left before its first question does not start asking behind the page that covers
    // it; "Retry" starts it when the page is back.
    m_startDelay->stop();
    m_viewModel->stopPolling();
    setShowRetryButton(true);
}

void DownloadLockAppView::setShowRetryButton(bool show)
{
    m_waitOrRetry->setCurrentIndex(show ? 1 : 0);
}

void DownloadLockAppView::retry()
{
    setShowRetryButton(false);
    if (m_navigation) {
        m_viewModel->startPolling(*m_navigation);
    }
}

void DownloadLockAppView::showAlreadyPaired(bool show)
{
    if (!show || m_alert) {
        return;
    }
    const QString title = tr("Already Paired");
    const QString message = tr("You have alreday paired this computer with account ") + QLatin1Char('"')
        + m_viewModel->login().email + QLatin1Char('"') + QLatin1Char('.');
    m_alert = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, this);
    m_alert->setInformativeText(message);
    m_alert->setObjectName(QStringLiteral("alreadyPairedAlert"));
    QPushButton* ok = m_alert->addButton(tr("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("alreadyPairedOk"));
    ok->setAccessibleName(tr("OK"));
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_navigation) {
            m_navigation->resetPath();
        }
    });
    connect(m_alert, &QDialog::finished, this, [this] { m_viewModel->setLockAlreadyPaired(false); });
    m_alert->open();
}

} // namespace quillmar
