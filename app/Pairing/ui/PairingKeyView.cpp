#include "app/Pairing/ui/PairingKeyView.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingCentralManager.h"
#include "app/Pairing/PairingKeyViewModel.h"
#include "app/Pairing/ui/DiscoverdDeviceView.h"
#include "app/Pairing/ui/EnterRecoveryCodeForFirstTimePairView.h"
#include "app/Pairing/ui/PairingFobIcon.h"
#include "app/Pairing/ui/PairingScreenParts.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ui/QMSheet.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/AnimateIcon.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/Foundation/Timer.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

namespace pairingkeyview {

constexpr int ProgressSteps = 1000;

} // namespace pairingkeyview

PairingKeyView::PairingKeyView(LoginResponse login, std::shared_ptr<DiscoveredDevice> device,
    OnboardingNavigationViewModel& navigation, const OnboardingServices& services, QWidget* parent)
    : QWidget(parent)
    , m_login(std::move(login))
    , m_navigation(&navigation)
    , m_services(services)
    , m_radio(services.bluetoothRadio ? services.bluetoothRadio() : nullptr)
{
    setObjectName(QStringLiteral("pairingKeyView"));
    setWindowTitle(tr("Pairing Quillmar"));
    const DevicePlatformType picture = DiscoverdDeviceView::pictureType(*device);
    if (m_radio && m_services.setupWeb && m_services.userStore) {
        auto central = std::make_unique<PairingCentralManager>(m_login, device,
            PairingCentralManager::Services {
                *m_radio, *m_services.setupWeb, *m_services.userStore, pairingscreen::clock(m_services) });
        m_viewModel = new PairingKeyViewModel(m_login, device, std::move(central),
            PairingKeyViewModel::Services { m_services.userStore, m_services.vaultWeb, m_services.cachedKeys,
                m_services.vaultKeyService, m_services.localLockId, m_services.fobCentralManager,
                m_services.keyAuthCentralManager },
            this);
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::large));
    column->addStretch();
    column->addWidget(new Headline(tr("Setting up Quillmar"), body));

    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(int(Spacing::standard));
    pictures->addStretch();
    QWidget* devicePicture = nullptr;
    switch (picture) {
    case DevicePlatformType::fob:
        m_fobIcon = new PairingFobIcon(48, body);
        devicePicture = m_fobIcon;
        break;
    case DevicePlatformType::iPhone:
        devicePicture = new AnimateIcon(
            AnimateIcon::Kind::system, QStringLiteral("iphone.radiowaves.left.and.right"), QSize(48, 48), body);
        break;
    case DevicePlatformType::android:
        devicePicture = new AnimateIcon(
            AnimateIcon::Kind::custom, QStringLiteral("android.radiowaves.left.and.right.fill"), QSize(48, 48), body);
        break;
    }
    devicePicture->setObjectName(QStringLiteral("devicePicture"));
    pictures->addWidget(devicePicture, 0, Qt::AlignVCenter);
    pictures->addWidget(pairingscreen::symbol(QStringLiteral("arrow.left.arrow.right"), 24, body), 0, Qt::AlignVCenter);
    pictures->addWidget(pairingscreen::symbol(DeviceInfo::deviceIconName(), 48, body), 0, Qt::AlignVCenter);
    pictures->addStretch();
    column->addLayout(pictures);

    // The two layers share one cell: the spinner's group keeps its room whether it shows or not.
    auto* overlay = new QGridLayout;
    m_generating = new QWidget(body);
    m_generating->setObjectName(QStringLiteral("generatingKey"));
    auto* generatingColumn = new QVBoxLayout(m_generating);
    generatingColumn->setSpacing(int(Spacing::standard));
    auto* spinner = new ActivityIndicator(m_generating);
    spinner->setFixedSize(32, 32);
    generatingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* note = new SubHeadline(tr("Generating an encryption key. This may take a while."), m_generating);
    note->setObjectName(QStringLiteral("generatingNote"));
    generatingColumn->addWidget(note);
    auto* fade = new QGraphicsOpacityEffect(m_generating);
    m_generating->setGraphicsEffect(fade);
    // The whole width, so its note wraps as little as the screen allows.
    overlay->addWidget(m_generating, 0, 0);
    m_bar = new QProgressBar(body);
    m_bar->setObjectName(QStringLiteral("pairingProgress"));
    m_bar->setRange(0, pairingkeyview::ProgressSteps);
    m_bar->setTextVisible(false);
    overlay->addWidget(m_bar, 0, 0, Qt::AlignCenter);
    m_bar->setMinimumWidth(240);
    column->addLayout(overlay);
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), body, this));

    if (m_viewModel) {
        connect(m_viewModel, &PairingKeyViewModel::progressChanged, this, &PairingKeyView::followProgress);
        connect(m_viewModel, &PairingKeyViewModel::needToEnterRecoveryCodeChanged, this,
            &PairingKeyView::followRecoveryFlag);
    }
    followProgress();
}

PairingKeyView::~PairingKeyView()
{
    if (m_sheet) {
        m_sheet->dismiss();
    }
}

bool PairingKeyView::showsGeneratingKey() const
{
    const auto* fade = static_cast<QGraphicsOpacityEffect*>(m_generating->graphicsEffect());
    return fade->opacity() > 0.5;
}

void PairingKeyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        pair();
    }
}

// Runs the pairing for this screen; the model ignores a start while one runs.
void PairingKeyView::pair()
{
    if (!m_viewModel) {
        return;
    }
    QPointer<PairingKeyView> self(this);
    QPointer<AppManager> appManager(m_services.appManager);
    QPointer<OnboardingNavigationViewModel> navigation = m_navigation;
    const LoginResponse login = m_login;
    Clock* clock = &pairingscreen::clock(m_services);
    PairingKeyViewModel::Outcome outcome {
        [appManager](const std::shared_ptr<User>& user) {
            if (appManager) {
                appManager->completeSignIn(user);
            }
        },
        [navigation, login](const PairingKeyViewModel::PairingError& error) {
            if (navigation) {
                navigation->showConfirmRecoveryCodeWithKey(
                    error.key(), login, error.user(), *error.publicKey(), error.isFirstTime());
            }
        },
        [self, navigation, clock](const Error& error) {
            BannerView::showError(std::nullopt, error);
            if (!self) {
                return;
            }
            // Back past the scanning screen once the banner has been read; the timer goes with the
            // screen, whose step back it is.
            Timer* later = clock->createTimer(self);
            later->setSingleShot(true);
            connect(later, &Timer::timeout, self.data(), [navigation, later] {
                later->deleteLater();
                if (navigation) {
                    navigation->popTwo();
                }
            });
            later->start(StepBackDelay);
        },
    };
    runDetached(m_viewModel->pair(std::move(outcome)), QMLogger::keyPair(), QStringLiteral("Key pairing"));
}

void PairingKeyView::followProgress()
{
    const PairingCentralManager::Progress progress
        = m_viewModel ? m_viewModel->progress() : PairingCentralManager::Progress::fraction(0);
    const bool generating = progress.kind == PairingCentralManager::Progress::Kind::waitingGeneratingKey;
    static_cast<QGraphicsOpacityEffect*>(m_generating->graphicsEffect())->setOpacity(generating ? 1.0 : 0.0);
    m_bar->setVisible(!generating);
    if (!generating) {
        m_bar->setValue(int(std::lround(progress.value * pairingkeyview::ProgressSteps)));
    }
    if (m_fobIcon) {
        m_fobIcon->setGeneratingKey(generating);
    }
}

void PairingKeyView::followRecoveryFlag(bool need)
{
    if (!need) {
        // A sheet closed by the user has gone already; its closing clears the flag.
        if (m_sheet && m_sheet->isVisible()) {
            m_sheet->dismiss();
        }
        return;
    }
    if (m_sheet) {
        return;
    }
    QPointer<PairingKeyView> self(this);
    auto* content = new EnterRecoveryCodeForFirstTimePairView(
        m_login, m_services.recoveryWeb, m_services.urlOpener, [self](std::optional<DecryptedVaultKey> vaultKey) {
            if (!self || !self->m_viewModel) {
                return;
            }
            self->m_viewModel->setVaultKey(std::move(vaultKey));
            self->m_viewModel->setNeedToEnterRecoveryCode(false);
            self->pair();
        });
    QPointer<PairingKeyViewModel> model(m_viewModel);
    QPointer<OnboardingNavigationViewModel> navigation = m_navigation;
    m_sheet = QMSheet::present(window(), content, BannerView::center(), pairingscreen::clock(m_services),
        m_services.windowOpener, [model, navigation] {
            if (!model) {
                return;
            }
            // A code clears the flag before the sheet closes, and the pairing goes on.
            const bool closedWithoutCode = model->needToEnterRecoveryCode();
            model->setNeedToEnterRecoveryCode(false);
            // Without one this pairing cannot go on, and its screen would stand still with an empty
            // bar: back to the keys found, where the primary key can be paired first.
            if (closedWithoutCode && navigation) {
                QMetaObject::invokeMethod(
                    navigation.data(), &OnboardingNavigationViewModel::popLast, Qt::QueuedConnection);
            }
        });
}

} // namespace quillmar
