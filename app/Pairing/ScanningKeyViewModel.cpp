#include "app/Pairing/ScanningKeyViewModel.h"

#include <QPointer>

#include "app/KeyAuth/KeyScanningManager.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/KeyDevices/LocalLockId.h"
#include "base/Error.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

ScanningKeyViewModel::ScanningKeyViewModel(LoginResponse login, bool isQuillmarGo, Services services, QObject* parent)
    : BluetoothAuthStateChecker(services.userStore, services.radio, parent)
    , m_login(std::move(login))
    , m_isQuillmarGo(isQuillmarGo)
    , m_services(std::move(services))
{
}

ScanningKeyViewModel::~ScanningKeyViewModel()
{
    if (m_scanningManager) {
        m_scanningManager->stop();
    }
}

QCoro::Task<> ScanningKeyViewModel::startQuillmarGoScanning()
{
    QPointer<ScanningKeyViewModel> self(this);
    const std::optional<LockId> lockId = m_services.localLockId->value();
    if (!lockId) {
        // Without it no phone could pair with this computer: say so rather than register nothing.
        throw Error(QStringLiteral("This computer's lock id cannot be read"));
    }
    const std::shared_ptr<SetupWebClient> setup = m_services.setup;
    const LoginId loginId = m_login.loginId;
    co_await setup->registerLock(loginId, *lockId);
    co_await setup->readyToPair(loginId, *lockId);
    if (self) {
        startScanner();
    }
}

void ScanningKeyViewModel::startFobScanning()
{
    startScanner();
}

void ScanningKeyViewModel::startScanner()
{
    if (m_scanningManager) {
        m_scanningManager->stop();
        m_scanningManager.reset();
    }
    if (m_radio) {
        disconnect(m_radio.get(), nullptr, this, nullptr);
    }
    m_radio = m_services.radio();
    const auto followRadio = [this](platform::BluetoothRadio::State state) {
        const bool off = state == platform::BluetoothRadio::State::poweredOff;
        if (off != m_radioOff) {
            m_radioOff = off;
            Q_EMIT radioOffChanged(off);
        }
    };
    connect(m_radio.get(), &platform::BluetoothRadio::stateChanged, this, followRadio);
    followRadio(m_radio->state());
    QPointer<ScanningKeyViewModel> self(this);
    auto handler = [self](const std::shared_ptr<DiscoveredDevice>& device) {
        if (self) {
            self->didDiscover(device);
        }
    };
    m_scanningManager = std::make_unique<KeyScanningManager>(*m_radio, m_isQuillmarGo, handler, m_services.clock);
}

void ScanningKeyViewModel::didDiscover(const std::shared_ptr<DiscoveredDevice>& device)
{
    const auto found = std::find_if(m_discoveredDevices.begin(), m_discoveredDevices.end(),
        [&](const auto& known) { return known->peripheral() == device->peripheral(); });
    if (found == m_discoveredDevices.end()) {
        m_discoveredDevices.append(device);
    } else {
        *found = device;
    }
    Q_EMIT discoveredDevicesChanged();
}

} // namespace quillmar
