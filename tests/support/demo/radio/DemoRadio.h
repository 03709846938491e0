#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "tests/support/FakeBluez.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/SimulatedPairingPeer.h"
#include "tests/support/SimulatedPhoneKey.h"

namespace quillmar::test {

// The keys of a demo on the demo's fake BlueZ: each near key advertises once a second. A key "lying
// still" by the computer plays what a fob on a desk does to a receiver: its signal jumps between −90
// and −45 dBm and its advertisements stop for 5 to 20 s now and then, never for as long as the 30 s
// after which a fob counts as gone.
class DemoRadio : public QObject {
    Q_OBJECT

public:
    // What a fob keeps across its pairings: its key pair and salt, so that it agrees the same key with
    // the same central key each time.
    struct FobIdentity {
        EllipticCurve keyPair;
        QByteArray salt;
    };

    struct Key {
        QString name;
        QString path;
        QString address;
        std::unique_ptr<SimulatedFob> fob;
        std::unique_ptr<SimulatedPhoneKey> phone;
        // A fob in pairing mode answers the pairing exchange until it is paired.
        std::unique_ptr<SimulatedPairingPeer> pairing;
        std::optional<FobIdentity> identity;
        bool connected = false;
        bool near = true;
        bool lyingStill = false;
        int rssi = -55;
        // Seconds of silence left in a lying-still pause.
        int pause = 0;
        // A phone that finished pairing closes that link a second later, unless another role of the
        // phone (its lock application, connected to this computer) still uses it: then the pairing
        // ends and the link stays.
        bool pairingFinished = false;
        std::function<bool()> linkInUse;
        // A phone's serial number and, once paired, the key it agreed: with it the phone answers the
        // web approvals the service's push gateway holds for it, as `approval` says.
        QString serial;
        std::optional<EncryptionKey> agreedKey;
        SimulatedPhoneKey::ApprovalAnswer approval = SimulatedPhoneKey::ApprovalAnswer::silence;
    };

    static constexpr int LongestPause = 20;

    DemoRadio(QDBusConnection bus, QObject* parent = nullptr);

    // Takes "org.bluez" on the bus; the adapter is powered from the start.
    bool start();
    // A fob with `identity` pairs again with the key it agrees from it; without, with a new key pair.
    void addFob(const QString& name, SerialNumber serial, EncryptionKey key, KeyMode mode,
        std::optional<FobIdentity> identity = std::nullopt);
    // A fob held in pairing mode: it pairs with whoever asks first and, once the link of that pairing
    // goes, advertises as a paired fob with the key it agreed.
    void addFobToPair(const QString& name, SerialNumber serial);
    // A phone in pairing mode: it pairs as a fob does, with a serial number ending in the digits of its
    // pairing text, and then serves the Key Service under the agreed key, verifying itself to the
    // computer and answering approval requests as the window says.
    void addPhone(const QString& name, std::unique_ptr<SimulatedPhoneKey> phone);

    // A fob's mode as its button sets it: in a pairing mode it answers the pairing exchange (an
    // additional pairing with the key it agreed with `additionalPairingKey`, the public pairing key the
    // service holds for its serial number); back in another mode it is the fob it was.
    void setMode(Key& key, KeyMode mode, const QByteArray& additionalPairingKey = {});

    QList<Key*> keys() const;
    // The fake BlueZ, for a phone that also plays a central of this computer.
    FakeBluez& bluez() { return m_bluez; }
    bool powered() const { return m_powered; }
    void setPowered(bool powered);
    void setNear(Key& key, bool near);

    // One second of the air: every near key that is not pausing advertises.
    void tick();

Q_SIGNALS:
    // A key's shown signal strength, its pause or its mode changed.
    void keyChanged(quillmar::test::DemoRadio::Key* key);
    // A phone finished pairing: it holds `agreedKey` from now on.
    void phonePaired(quillmar::test::DemoRadio::Key* key);

private:
    // Adds the key's device to the fake BlueZ under the next demo address; BlueZ reports its link to it.
    void putOnBluez(Key& key, FakeBluez::DeviceDescription device);
    void linkDropped(Key& key);
    // A pairing that agreed its key is over: the key is what it agreed from now on.
    void pairingEnded(Key& key);
    void servePhoneKey(Key& key, const EncryptionKey& agreed);
    // The pairing exchange of a fob in a pairing mode, over its link.
    void answerPairing(Key& key);

    FakeBluez m_bluez;
    std::vector<std::unique_ptr<Key>> m_keys;
    QTimer m_timer;
    bool m_powered = true;
    int m_nextAddress = 1;
    std::mt19937 m_random { std::random_device {}() };
};

} // namespace quillmar::test
