#include "tests/support/demo/radio/DemoRadio.h"

#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar::test {

DemoRadio::DemoRadio(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bluez(std::move(bus))
{
    m_bluez.addAdapter(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DemoRadio::tick);
}

bool DemoRadio::start()
{
    if (!m_bluez.start()) {
        return false;
    }
    m_timer.start();
    return true;
}

void DemoRadio::addFob(
    const QString& name, SerialNumber serial, EncryptionKey key, KeyMode mode, std::optional<FobIdentity> identity)
{
    auto entry = std::make_unique<Key>();
    entry->name = name;
    entry->identity = std::move(identity);
    entry->fob
        = std::make_unique<SimulatedFob>(std::move(serial), std::move(key), 731, mode, QDateTime::currentDateTime());
    FakeBluez::DeviceDescription fakeDevice;
    fakeDevice.gatt = entry->fob->gattTable();
    putOnBluez(*entry, std::move(fakeDevice));
    m_keys.push_back(std::move(entry));
}

void DemoRadio::addFobToPair(const QString& name, SerialNumber serial)
{
    // Its own key is never used: pairing gives it one.
    addFob(name, serial, EncryptionKey(AESKey(QByteArray(16, '\x2a'))), KeyMode::firstTimePair);
    answerPairing(*m_keys.back());
}

void DemoRadio::answerPairing(Key& key)
{
    const QString path = key.path;
    // The radio's second advertises it; the exchange only needs to know the link and to drop it.
    key.pairing = std::make_unique<SimulatedPairingPeer>(key.fob->serialNumber(),
        SimulatedPairingPeer::Air {
            [] {}, [added = &key] { return added->connected; }, [this, path] { m_bluez.dropConnection(path); } });
    key.pairing->clock().setNow(QDateTime::currentDateTime());
    if (key.identity) {
        key.pairing->setKeyPair(key.identity->keyPair);
        key.pairing->setSalt(key.identity->salt);
    }
    m_bluez.setGatt(path, key.pairing->gattTable());
}

void DemoRadio::setMode(Key& key, KeyMode mode, const QByteArray& additionalPairingKey)
{
    if (!key.fob || key.phone) {
        return;
    }
    key.fob->setMode(mode);
    // An additional pairing checks the key the fob already holds: without it there is nothing to answer.
    const bool pairing
        = mode == KeyMode::firstTimePair || (mode == KeyMode::additionalPair && !additionalPairingKey.isEmpty());
    if (pairing) {
        answerPairing(key);
        if (mode == KeyMode::additionalPair) {
            key.pairing->holdKeyAgreedWith(additionalPairingKey);
        }
    } else if (key.pairing) {
        key.pairing.reset();
        m_bluez.setGatt(key.path, key.fob->gattTable());
    }
}

void DemoRadio::putOnBluez(Key& key, FakeBluez::DeviceDescription device)
{
    device.address = QStringLiteral("DE:40:00:00:00:%1").arg(m_nextAddress++, 2, 16, QLatin1Char('0')).toUpper();
    device.connectionChanged = [this, added = &key](bool connected) {
        added->connected = connected;
        if (!connected) {
            linkDropped(*added);
        }
    };
    key.path = m_bluez.addDevice(device);
    key.address = device.address;
}

void DemoRadio::linkDropped(Key& key)
{
    if (!key.pairing) {
        return;
    }
    key.pairing->linkDropped();
    const bool paired = key.pairing->agreedKey() && key.pairing->commands().contains(ControlPoint::dateUpdate);
    if (!paired) {
        return;
    }
    pairingEnded(key);
}

void DemoRadio::pairingEnded(Key& key)
{
    if (key.phone) {
        key.agreedKey = *key.pairing->agreedKey();
        servePhoneKey(key, *key.agreedKey);
    } else {
        // Paired: from now on an ordinary fob of its owner, on the computer's time.
        key.fob = std::make_unique<SimulatedFob>(
            key.fob->serialNumber(), *key.pairing->agreedKey(), 731, KeyMode::unlocking, QDateTime::currentDateTime());
        m_bluez.setGatt(key.path, key.fob->gattTable());
    }
    key.pairing.reset();
    Q_EMIT keyChanged(&key);
    if (key.phone) {
        Q_EMIT phonePaired(&key);
    }
}

void DemoRadio::servePhoneKey(Key& key, const EncryptionKey& agreed)
{
    SimulatedPhoneKey& phone = *key.phone;
    const QString path = key.path;
    // The phone learns this computer's lock id from its first salt.
    phone.adoptLockOfFirstSalt(agreed);
    phone.serveKeyService(SimulatedPhoneKey::Host { [this, path](platform::MemoryBluetoothPeripheral::GattTable table) {
                                                       m_bluez.setGatt(path, std::move(table));
                                                       // On a link that stayed up, at once.
                                                       m_bluez.refreshGatt(path);
                                                   },
                              [this, path](const QByteArray& value) {
                                  m_bluez.notify(path, GattServices::keyService().rawValue(),
                                      GattCharacteristics::keyCommand().rawValue(), value);
                              } },
        {});
    m_bluez.setSubscriptionChanged(path, [&phone](const QUuid&, const QUuid& characteristic, bool on) {
        if (characteristic == GattCharacteristics::keyCommand().rawValue()) {
            phone.subscriptionChanged(on);
        }
    });
}

void DemoRadio::addPhone(const QString& name, std::unique_ptr<SimulatedPhoneKey> phone)
{
    auto entry = std::make_unique<Key>();
    entry->name = name;
    FakeBluez::DeviceDescription fakeDevice;
    fakeDevice.addressType = QStringLiteral("public");
    // BlueZ shows a phone's advertised local name as its name, pairing text and all.
    fakeDevice.name = phone->pairingText();
    fakeDevice.uuids = { phone->pairingService().toString(QUuid::WithoutBraces) };
    entry->phone = std::move(phone);
    putOnBluez(*entry, std::move(fakeDevice));
    const QString path = entry->path;
    const Key* added = entry.get();
    // Its serial number ends in the digits its pairing text shows.
    const QString digits = entry->phone->serialDigits();
    const SerialNumber serial
        = *SerialNumber::fromString(SerialNumber::random().text().left(12) + digits.left(2) + u':' + digits.mid(2, 2));
    entry->serial = serial.text();
    entry->pairing = std::make_unique<SimulatedPairingPeer>(serial,
        SimulatedPairingPeer::Air {
            [] {}, [added] { return added->connected; }, [this, path] { m_bluez.dropConnection(path); } });
    entry->pairing->clock().setNow(QDateTime::currentDateTime());
    m_bluez.setGatt(path, entry->pairing->gattTable());
    m_keys.push_back(std::move(entry));
}

QList<DemoRadio::Key*> DemoRadio::keys() const
{
    QList<Key*> keys;
    for (const auto& key : m_keys) {
        keys.append(key.get());
    }
    return keys;
}

void DemoRadio::setPowered(bool powered)
{
    m_powered = powered;
    m_bluez.setPowered(powered);
}

void DemoRadio::setNear(Key& key, bool near)
{
    key.near = near;
    key.pause = 0;
    // Out of range takes the link with it, and no new one comes up until the key is back.
    m_bluez.setConnectError(key.path, near ? QString() : QStringLiteral("org.bluez.Error.Failed"),
        near ? QString() : QStringLiteral("le-connection-abort-by-local"));
    if (!near && key.connected) {
        m_bluez.dropConnection(key.path);
    }
    Q_EMIT keyChanged(&key);
}

void DemoRadio::tick()
{
    for (const auto& key : m_keys) {
        if (key->fob) {
            // The fob keeps the computer's time: a timer's seconds drift, and a drifting fob would
            // be sent to clock repair.
            key->fob->clock().setNow(QDateTime::currentDateTime());
        }
        if (key->pairing) {
            key->pairing->clock().setNow(QDateTime::currentDateTime());
            if (key->phone && key->pairing->agreedKey()
                && key->pairing->commands().contains(ControlPoint::dateUpdate)) {
                // The phone app ends the pairing's link once the date is set, then serves its key.
                if (key->pairingFinished && key->connected) {
                    if (key->linkInUse && key->linkInUse()) {
                        pairingEnded(*key);
                    } else {
                        m_bluez.dropConnection(key->path);
                    }
                }
                key->pairingFinished = true;
            }
        }
        if (!m_powered || !key->near) {
            continue;
        }
        if (key->lyingStill) {
            if (key->pause > 0) {
                --key->pause;
                Q_EMIT keyChanged(key.get());
                continue;
            }
            // About once in 20 s a pause starts; with at most 20 s of silence a pause never reaches 30.
            if (std::uniform_int_distribution(1, 20)(m_random) == 1) {
                key->pause = std::uniform_int_distribution(5, LongestPause)(m_random);
                Q_EMIT keyChanged(key.get());
                continue;
            }
            key->rssi = std::uniform_int_distribution(-90, -45)(m_random);
            Q_EMIT keyChanged(key.get());
        }
        // What the computer reads of a connected link.
        m_bluez.setLinkRssi(key->address, key->rssi);
        if (key->fob) {
            m_bluez.advertise(key->path, key->rssi, key->fob->advertisement().mid(2), 372);
        } else {
            m_bluez.advertise(key->path, key->rssi);
        }
    }
}

} // namespace quillmar::test
