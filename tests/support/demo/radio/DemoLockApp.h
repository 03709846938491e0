#pragma once

#include <memory>
#include <optional>

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar::test {

class FakeBluez;
class PairingPhoneCentral;
class SimulatedPhoneCentral;

// The lock application on a demo phone, which uses this computer as a key. Installed from the radio
// window, it registers with the demo service (which from then on names its lock to the computer's
// lock-app page), waits until the computer offers a pairing, pairs with it as a central of the fake
// BlueZ (a first-time pairing, or an additional one with the key this computer already holds, derived
// from the pairing key the service gives the phone), ends that link, and once the computer serves its
// Key Service subscribes to it and answers every salt request and key status as the phone does.
class DemoLockApp : public QObject {
    Q_OBJECT

public:
    enum class Stage { notInstalled, waitingForPairing, waitingForKeyService, subscribed, connected, failed };

    // The phone is the fake's device `devicePath`; `service` is the demo service's address; the phone
    // names itself `lockName` to the computer.
    DemoLockApp(FakeBluez& bluez, QString devicePath, QUrl service, QString lockName, QObject* parent = nullptr);
    ~DemoLockApp() override;

    // Registers with the service and waits for the computer's pairing; after a failure, starts again.
    void install();
    // Out of range the phone's link goes; back in range it connects and subscribes again.
    void setInRange(bool inRange);

    Stage stage() const { return m_stage; }
    // What the radio window shows of the stage, with the failed step.
    QString stageText() const;
    const std::optional<LockId>& lockId() const { return m_lockId; }
    // The key the phone shares with this computer once paired.
    const std::optional<EncryptionKey>& key() const { return m_key; }
    SimulatedPhoneCentral* central() const { return m_central.get(); }

    // How often it looks at what the computer offers, and how long its scan takes to find a pairing
    // offered (long enough to see the computer's pairing page).
    static constexpr int PollIntervalMs = 500;
    static constexpr int ScanMs = 2000;

Q_SIGNALS:
    void stageChanged();

private:
    void setStage(Stage stage, QString failure = {});
    void poll();
    bool offersPairing() const;
    bool servesKeyService() const;
    void pair();
    std::optional<EncryptionKey> pairAdditional(PairingPhoneCentral& phone);
    void serve();
    // Waits for the service's answer; an empty object when there is none or its status is not 0.
    QJsonObject post(const QString& path, const QJsonObject& body);

    FakeBluez& m_bluez;
    QString m_device;
    QUrl m_service;
    QString m_lockName;
    QNetworkAccessManager m_network;
    QTimer m_poll;
    Stage m_stage = Stage::notInstalled;
    QString m_failure;
    bool m_busy = false;
    bool m_inRange = true;
    // When the scan that saw the pairing offered ends.
    std::optional<QDeadlineTimer> m_scanEnds;
    std::optional<LockId> m_lockId;
    std::optional<LoginId> m_loginId;
    std::optional<SerialNumber> m_serialNumber;
    std::optional<EncryptionKey> m_key;
    std::unique_ptr<SimulatedPhoneCentral> m_central;
};

} // namespace quillmar::test
