#pragma once

#include <memory>

#include <QList>

#include <qcoro/qcorotask.h>

#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "core/Account/LoginResponse.h"

namespace quillmar {

class Clock;
class DiscoveredDevice;
class KeyScanningManager;
class LocalLockId;
class SetupWebClient;

// The model of the screen that looks for a key to pair: it owns the scanner and keeps the devices
// found, in order of first discovery, each peripheral once. For a phone key this computer first tells
// the web service it is ready to be paired.
class ScanningKeyViewModel : public BluetoothAuthStateChecker {
    Q_OBJECT

public:
    struct Services {
        UserStore& userStore;
        RadioSource radio;
        std::shared_ptr<SetupWebClient> setup;
        std::shared_ptr<const LocalLockId> localLockId;
        Clock& clock;
    };

    ScanningKeyViewModel(LoginResponse login, bool isQuillmarGo, Services services, QObject* parent = nullptr);
    ~ScanningKeyViewModel() override;

    bool isQuillmarGo() const { return m_isQuillmarGo; }
    const QList<std::shared_ptr<DiscoveredDevice>>& discoveredDevices() const { return m_discoveredDevices; }
    KeyScanningManager* scanningManager() const { return m_scanningManager.get(); }

    // Registers this computer as a lock, says it is ready to pair, then scans; a failed request ends it
    // with that request's error and no scanner.
    QCoro::Task<> startQuillmarGoScanning();
    // The fob screen's scan, which needs no request first.
    void startFobScanning();
    // A device from the scanner: replaces the entry of the same peripheral in place, else appends.
    void didDiscover(const std::shared_ptr<DiscoveredDevice>& device);
    // True while the scanner's Bluetooth adapter is switched off: nothing can be found until it is on.
    bool isRadioOff() const { return m_radioOff; }

Q_SIGNALS:
    void discoveredDevicesChanged();
    void radioOffChanged(bool off);

private:
    void startScanner();

    LoginResponse m_login;
    bool m_isQuillmarGo;
    Services m_services;
    // The scanner's radio, held as long as the scanner.
    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::unique_ptr<KeyScanningManager> m_scanningManager;
    bool m_radioOff = false;
    QList<std::shared_ptr<DiscoveredDevice>> m_discoveredDevices;
};

} // namespace quillmar
