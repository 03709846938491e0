#pragma once

#include <QStringList>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Crypto/AesKeys.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar::test {

// The people of a demo and what the fake web service holds for them. One description, in code rather
// than a file, because the vault's items are generated to a requested count:
// - `fresh`: can sign in, has no vault yet (the key service gives it its ids, and its first pairing or
//   keyless start creates the vault);
// - `vaulted`: a vault with real crypto (RSA fixture 1): `ownedItems` items of its own, every third
//   with a one-time code and every fourth PIN-protected, plus the `sharer`'s three shared items (one
//   with a one-time code, one PIN-protected); its two-factor PIN is `pin`; its vault opens with
//   `recoveryKey`, with the fob `fobSerial`/`fobKey`, and with this computer's own pair
//   `computerSerial`/`computerKey`. The fob keeps one key pair and salt (`fobPairingKey`, `fobSalt`),
//   and `fobKey` is what they agree with the service's pairing key for its serial number (the demo
//   service makes it), so that pairing the fob again, in either mode, gives it the same key;
// - `sharer`: a vault (RSA fixture 2) whose items are shared with `vaulted`, which opens with
//   `sharerRecoveryKey`;
// - `confirmsAtThirdSignIn`: its address is unconfirmed for its first two sign-ins with the right
//   password, confirmed from the third on.
// Addresses, passwords, ids and the PIN are fixed so that a demo can be repeated from its printout;
// the keys and the recovery key are new for every seed.
struct DemoSeed {
    struct Person {
        QString email;
        QString password;
        QString name;
        UserId userId;
    };

    static constexpr int DefaultOwnedItems = 12;

    Person fresh;
    Person vaulted;
    Person sharer;
    Person confirmsAtThirdSignIn;
    int ownedItems = DefaultOwnedItems;
    QString pin;
    RecoveryKey recoveryKey { QByteArray() };
    RecoveryKey sharerRecoveryKey { QByteArray() };
    QString fobName;
    QString fobSerial;
    QByteArray fobKey;
    // The fob's own P-256 private key (32 bytes) and its salt.
    QByteArray fobPairingKey;
    QByteArray fobSalt;
    QString computerSerial;
    QByteArray computerKey;

    // The standard seed with `ownedItems` items in the vaulted account (at least none).
    static DemoSeed make(int ownedItems = DefaultOwnedItems);
    // The hosts of the generated items' websites.
    static QStringList siteHosts();

    QList<Person> people() const { return { fresh, vaulted, sharer, confirmsAtThirdSignIn }; }

    // What `FakeVault::seed` reads: the two vaulted accounts, their credentials and items.
    QJsonObject vaultDescription() const;
};

} // namespace quillmar::test
