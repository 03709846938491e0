#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "tests/support/demo/DemoSeed.h"

namespace quillmar::platform {
class Keychain;
}

namespace quillmar::test {

class FakeAccountService;
class FakeVault;
class FakeWebService;

// The fake web service of a demo, filled from a `DemoSeed`: accounts and vaults on one free loopback
// port.
class DemoService : public QObject {
    Q_OBJECT

public:
    explicit DemoService(DemoSeed seed, QObject* parent = nullptr);
    ~DemoService() override;

    const DemoSeed& seed() const { return m_seed; }
    FakeWebService& web() { return *m_web; }
    FakeVault& vault() { return *m_vault; }
    FakeAccountService& accounts() { return *m_accounts; }

    // The lines a person needs to try the demo: the address, and each account's e-mail and password,
    // the PIN and the recovery code. The first line is "QUILLMAR_SERVER_BASE_URL=<address>".
    QString summary() const;

    // Makes the vaulted account a user of this computer, as a finished sign-in leaves it: the account
    // with its fob and this computer's own pair in "Users" (active), this computer's lock id, and the
    // fob's key-encryption key as cached key data. The login and the lock are registered with the vault.
    void storeSignedInUser(const std::shared_ptr<platform::Keychain>& keychain);

private:
    DemoSeed m_seed;
    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeVault> m_vault;
    std::unique_ptr<FakeAccountService> m_accounts;
};

} // namespace quillmar::test
