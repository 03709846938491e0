#include "app/Pairing/ui/ScanningKeyView.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/ScanningKeyViewModel.h"
#include "app/Pairing/ui/DiscoverdDeviceView.h"
#include "app/Pairing/ui/PairingScreenParts.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/BluetoothDisabledView.h"
#include "app/Shell/ui/BluetoothStateAlert.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/QMSectionStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/Timer.h"

namespace quillmar {

namespace scanningkeyview {

ScanningKeyViewModel::Services modelServices(const OnboardingServices& services)
{
    return { *services.userStore, services.bluetoothRadio, services.setupWeb, services.localLockId,
        pairingscreen::clock(services) };
}

} // namespace scanningkeyview

ScanningKeyView::ScanningKeyView(LoginResponse login, bool isQuillmarGo, OnboardingNavigationViewModel& navigation,
    const OnboardingServices& services, QWidget* parent)
    : QWidget(parent)
    , m_navigation(&navigation)
    , m_opener(&pairingscreen::windowOpener(services))
    , m_setup(services.setupWeb)
    , m_viewModel(
          new ScanningKeyViewModel(std::move(login), isQuillmarGo, scanningkeyview::modelServices(services), this))
{
    setObjectName(QStringLiteral("scanningKeyView"));
    setWindowTitle(tr("Searching Quillmar"));
    // The model borrows the store and the clock: they stay as long as the screen.
    m_keepAlive = { services.userStore, services.clock };

    m_contents = new QStackedWidget(this);
    m_disabled = new BluetoothDisabledView(*m_opener);
    m_disabled->setObjectName(QStringLiteral("bluetoothDisabled"));
    m_contents->addWidget(m_disabled);

    auto* waitingBody = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waitingBody);
    const int margin = int(Spacing::standard);
    waitingColumn->setContentsMargins(margin, margin, margin, margin);
    waitingColumn->setSpacing(int(Spacing::standard));
    waitingColumn->addStretch();
    auto* spinner = new ActivityIndicator(waitingBody);
    spinner->setObjectName(QStringLiteral("searchingIndicator"));
    spinner->setFixedSize(32, 32);
    waitingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_instruction = isQuillmarGo ? tr("Don't see your device? If you're using an iOS device, go back to the Home "
                                      "Screen and wait a few seconds then reopen the app.")
                                 : tr("Don't see your key? Go back for instructions.");
    m_hint = new QLabel(m_instruction, waitingBody);
    m_hint->setObjectName(QStringLiteral("scanningHint"));
    m_hint->setFont(fontFor(FontStyle::callout, m_hint->font()));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(0, margin, 0, 0);
    m_hint->hide();
    waitingColumn->addWidget(m_hint);
    waitingColumn->addStretch();
    m_waiting = new BackgroundView(waitingBody, false);
    m_waiting->setObjectName(QStringLiteral("waiting"));
    m_contents->addWidget(m_waiting);

    auto* form = new QMForm;
    form->setObjectName(QStringLiteral("discoveredDevices"));
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(int(Spacing::small));
    form->addSection(new QMSection(tr("Discovered Devices"), rows, QMSectionStyle::form));
    m_list = form;
    m_contents->addWidget(m_list);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contents);

    connect(m_viewModel, &ScanningKeyViewModel::discoveredDevicesChanged, this, &ScanningKeyView::rebuildList);
    connect(m_viewModel, &BluetoothAuthStateChecker::bluetoothDisabledChanged, this, &ScanningKeyView::refresh);
    connect(m_viewModel, &ScanningKeyViewModel::radioOffChanged, this, &ScanningKeyView::refresh);
    connect(m_viewModel, &BluetoothAuthStateChecker::showBluetoothStateAlertChanged, this,
        &ScanningKeyView::showBluetoothAlert);

    // One tick, 5 s after the screen was made: the hint, if nothing was found by then.
    m_timer = pairingscreen::clock(services).createTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &Timer::timeout, this, [this] {
        if (m_viewModel->discoveredDevices().isEmpty()) {
            m_showInstruction = true;
            refresh();
        }
    });
    m_timer->start(HintDelay);
    refresh();
}

ScanningKeyView::~ScanningKeyView()
{
    if (m_alert) {
        m_alert->close();
    }
}

BluetoothStateAlert* ScanningKeyView::bluetoothAlert() const
{
    return m_alert;
}

QWidget* ScanningKeyView::currentContent() const
{
    return m_contents->currentWidget();
}

void ScanningKeyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        startScanning();
    }
}

void ScanningKeyView::startScanning()
{
    if (!m_viewModel->checkAuthorization()) {
        return;
    }
    if (!m_viewModel->isQuillmarGo()) {
        m_viewModel->startFobScanning();
        return;
    }
    // The model goes with the screen; the requests hold what they need themselves.
    QPointer<ScanningKeyViewModel> model(m_viewModel);
    runDetached(
        [](QPointer<ScanningKeyViewModel> scanning) -> QCoro::Task<> {
            if (scanning) {
                auto start = scanning->startQuillmarGoScanning();
                co_await start;
            }
        }(model),
        QMLogger::keyScanning(), QStringLiteral("Phone key search"));
}

void ScanningKeyView::refresh()
{
    // With the adapter off the search cannot find anything: say so at once, instead of the hint.
    if (m_viewModel->isRadioOff()) {
        m_hint->setText(tr("Bluetooth is off. Turn on Bluetooth to find your key."));
    } else {
        m_hint->setText(m_instruction);
    }
    m_hint->setVisible(m_showInstruction || m_viewModel->isRadioOff());
    if (m_viewModel->isBluetoothDisabled()) {
        m_contents->setCurrentWidget(m_disabled);
    } else if (m_viewModel->discoveredDevices().isEmpty()) {
        m_contents->setCurrentWidget(m_waiting);
    } else {
        m_contents->setCurrentWidget(m_list);
    }
}

void ScanningKeyView::rebuildList()
{
    const QList<std::shared_ptr<DiscoveredDevice>>& devices = m_viewModel->discoveredDevices();
    if (devices != m_shown) {
        m_shown = devices;
        while (QLayoutItem* item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const std::shared_ptr<DiscoveredDevice>& device : devices) {
            auto* link = new QPushButton;
            link->setObjectName(QStringLiteral("deviceRow"));
            link->setAccessibleName(device->name());
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            auto* inside = new QVBoxLayout(link);
            const int inset = int(Spacing::small);
            inside->setContentsMargins(inset, inset, inset, inset);
            auto* row = new DiscoverdDeviceView(device, link);
            row->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(row);
            link->setMinimumHeight(row->sizeHint().height() + 2 * inset);
            connect(link, &QPushButton::clicked, this, [this, device] {
                if (m_navigation) {
                    m_navigation->pushValue(QVariant::fromValue(device));
                }
            });
            m_rows->addWidget(link);
        }
    }
    refresh();
}

void ScanningKeyView::showBluetoothAlert(bool show)
{
    if (!show || m_alert) {
        return;
    }
    WindowOpener* opener = m_opener;
    m_alert = new BluetoothStateAlert([opener] { opener->openWindow(WindowIds::settings.toString()); }, this);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_alert, &QDialog::finished, this, [this] { m_viewModel->setShowBluetoothStateAlert(false); });
    m_alert->open();
}

} // namespace quillmar
