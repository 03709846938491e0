#include "app/Pairing/ui/PairingLockView.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/Pairing/PairingLockViewModelProtocol.h"
#include "app/Pairing/ui/PairingScreenParts.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/BluetoothDisabledView.h"
#include "app/Shell/ui/BluetoothStateAlert.h"
#include "base/QMLogger.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/AnimateIcon.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/Timer.h"
#include "core/Networking/SetupError.h"

namespace quillmar {

namespace pairinglockview {

constexpr int ProgressSteps = 1000;

QWidget* faded(QWidget* widget)
{
    widget->setGraphicsEffect(new QGraphicsOpacityEffect(widget));
    return widget;
}

void setOpacity(QWidget* widget, bool opaque)
{
    static_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())->setOpacity(opaque ? 1.0 : 0.0);
}

} // namespace pairinglockview

PairingLockView::PairingLockView(PairingLockViewModelProtocol* model, OnboardingNavigationViewModel& navigation,
    const OnboardingServices& services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(model)
    , m_navigation(&navigation)
    , m_services(services)
{
    m_viewModel->setParent(this);
    setObjectName(QStringLiteral("pairingLockView"));
    setWindowTitle(tr("Pairing Lock"));
    m_contents = new QStackedWidget;
    m_disabled = new BluetoothDisabledView(pairingscreen::windowOpener(m_services));
    m_disabled->setObjectName(QStringLiteral("bluetoothDisabled"));
    m_contents->addWidget(m_disabled);

    m_pairing = new QWidget;
    auto* column = new QVBoxLayout(m_pairing);
    column->addStretch();
    column->addWidget(new Headline(tr("Setting up Quillmar Go"), m_pairing));
    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(int(Spacing::standard));
    pictures->setContentsMargins(0, 0, 0, int(Spacing::large));
    pictures->addStretch();
    // Always this phone, whatever the phone's platform.
    auto* phone = new AnimateIcon(
        AnimateIcon::Kind::system, QStringLiteral("iphone.radiowaves.left.and.right"), QSize(48, 48), m_pairing);
    pictures->addWidget(phone, 0, Qt::AlignVCenter);
    pictures->addWidget(
        pairingscreen::symbol(QStringLiteral("arrow.left.arrow.right"), 24, m_pairing), 0, Qt::AlignVCenter);
    pictures->addWidget(
        pairingscreen::symbol(QStringLiteral("lock.desktopcomputer"), 48, m_pairing), 0, Qt::AlignVCenter);
    pictures->addStretch();
    column->addLayout(pictures);
    m_text = new SubHeadline(QString(), m_pairing);
    m_text->setObjectName(QStringLiteral("pairingText"));
    column->addWidget(m_text);
    auto* overlay = new QGridLayout;
    auto* spinner = new ActivityIndicator(m_pairing);
    spinner->setFixedSize(32, 32);
    m_spinner = pairinglockview::faded(spinner);
    m_spinner->setObjectName(QStringLiteral("pairingSpinner"));
    overlay->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    m_bar = new QProgressBar(m_pairing);
    m_bar->setObjectName(QStringLiteral("pairingProgress"));
    m_bar->setRange(0, pairinglockview::ProgressSteps);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(240);
    pairinglockview::faded(m_bar);
    overlay->addWidget(m_bar, 0, 0, Qt::AlignCenter);
    column->addLayout(overlay);
    column->addStretch();
    m_contents->addWidget(m_pairing);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), m_contents, this));

    connect(m_viewModel, &PairingLockViewModelProtocol::progressChanged, this, &PairingLockView::followProgress);
    connect(m_viewModel, &BluetoothAuthStateChecker::bluetoothDisabledChanged, this, &PairingLockView::followProgress);
    connect(m_viewModel, &BluetoothAuthStateChecker::showBluetoothStateAlertChanged, this,
        &PairingLockView::showBluetoothAlert);
    followProgress();
}

PairingLockView::~PairingLockView()
{
    if (m_alert) {
        m_alert->close();
    }
    if (isVisible()) {
        m_viewModel->stopPairing();
    }
}

QWidget* PairingLockView::currentContent() const
{
    return m_contents->currentWidget();
}

bool PairingLockView::showsSpinner() const
{
    return static_cast<QGraphicsOpacityEffect*>(m_spinner->graphicsEffect())->opacity() > 0.5;
}

void PairingLockView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        startPairing();
    }
}

void PairingLockView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        m_viewModel->stopPairing();
    }
}

void PairingLockView::startPairing()
{
    if (m_services.tracker) {
        m_services.tracker->logGeneralEvent(AppEvents::startedPairing);
    }
    if (!m_viewModel->checkAuthorization()) {
        return;
    }
    QPointer<PairingLockView> self(this);
    QPointer<PairingLockViewModelProtocol> model(m_viewModel);
    QPointer<AppManager> appManager(m_services.appManager);
    const std::shared_ptr<AppTracking> tracker = m_services.tracker;
    runDetached(
        [](QPointer<PairingLockView> view, QPointer<PairingLockViewModelProtocol> lock, QPointer<AppManager> app,
            std::shared_ptr<AppTracking> events) -> QCoro::Task<> {
            if (!lock) {
                co_return;
            }
            std::shared_ptr<User> user;
            std::exception_ptr failure;
            try {
                auto pairing = lock->pairRemoteLock();
                user = co_await pairing;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                if (view) {
                    view->failed(failure);
                }
                co_return;
            }
            if (!user) {
                co_return;
            }
            if (app) {
                app->completeSignIn(user);
            }
            if (events) {
                events->logGeneralEvent(AppEvents::completedPairing);
            }
        }(self, model, appManager, tracker),
        QMLogger::pairingPeripheral(), QStringLiteral("Lock pairing"));
}

void PairingLockView::failed(std::exception_ptr error)
{
    const auto logFailure = [this](const QString& text) {
        if (m_services.tracker) {
            m_services.tracker->logFailedEvent(AppEvents::pairing, QVariantMap { { QStringLiteral("error"), text } });
        }
    };
    try {
        std::rethrow_exception(error);
    } catch (const SetupError& setup) {
        if (setup.code() == SetupErrorCode::userNotLoggedIn) {
            logFailure(QStringLiteral("user is logged out"));
            if (m_navigation) {
                m_navigation->resetPath();
            }
            return;
        }
    } catch (const PairingLockViewModelProtocol::PairingError& pairing) {
        if (pairing.code() == PairingLockViewModelProtocol::PairingError::Code::userCancelled) {
            return;
        }
    } catch (...) {
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& other) {
        const Error* own = dynamic_cast<const Error*>(&other);
        logFailure(own ? own->userMessage() : describeException(other));
        BannerView::showError(std::nullopt, other);
    }
    // The screen goes once the banner has been read.
    Timer* later = pairingscreen::clock(m_services).createTimer(this);
    later->setSingleShot(true);
    connect(later, &Timer::timeout, this, [this, later] {
        later->deleteLater();
        using Destination = OnboardingNavigationViewModel::Destination;
        if (!m_navigation || m_navigation->path().isEmpty()) {
            return;
        }
        const QVariant& top = m_navigation->path().constLast();
        if (top.canConvert<Destination>() && top.value<Destination>().as<Destination::PairingWithLock>()) {
            m_navigation->popLast();
        }
    });
    later->start(CloseDelay);
}

void PairingLockView::followProgress()
{
    if (m_viewModel->isBluetoothDisabled()) {
        m_contents->setCurrentWidget(m_disabled);
        return;
    }
    m_contents->setCurrentWidget(m_pairing);
    using Kind = PairingLockViewModelProtocol::Progress::Kind;
    const PairingLockViewModelProtocol::Progress progress = m_viewModel->progress();
    const bool running = progress.kind == Kind::progress;
    switch (progress.kind) {
    case Kind::progress:
        m_text->setText(tr("Pairing in progress"));
        break;
    case Kind::waiting:
        m_text->setText(tr("Continue pairing on computer"));
        break;
    case Kind::finishing:
        m_text->setText(tr("Creating Vault Key"));
        break;
    }
    pairinglockview::setOpacity(m_spinner, !running);
    pairinglockview::setOpacity(m_bar, running);
    m_bar->setValue(running ? int(std::lround(progress.value * pairinglockview::ProgressSteps)) : 0);
}

void PairingLockView::showBluetoothAlert(bool show)
{
    if (!show || m_alert) {
        return;
    }
    WindowOpener* opener = &pairingscreen::windowOpener(m_services);
    m_alert = new BluetoothStateAlert([opener] { opener->openWindow(WindowIds::settings.toString()); }, this);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_alert, &QDialog::finished, this, [this] { m_viewModel->setShowBluetoothStateAlert(false); });
    m_alert->open();
}

} // namespace quillmar
