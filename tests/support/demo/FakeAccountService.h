#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "core/Account/LoginResponse.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "tests/support/FakeWebService.h"

namespace quillmar::test {

class FakeVault;

// The web service's account side for a demo, served from a `FakeWebService`: "login",
// "get-user-id", "get-email" and "resend-conf-email" under "/api/", and "send-low-battery-email", which
// sends nothing but is recorded for the demo to print. Each successful sign-in gets a new login id,
// which the vault (when given) accepts from then on. Addresses are matched without regard to letter
// case. The two-factor PIN is the vault's: it alone answers "2fa/enabled", "2fa/check" and "2fa/set",
// so that a PIN set through the application is the one checked and reported afterwards.
class FakeAccountService : public QObject {
    Q_OBJECT

public:
    // The service's status codes of these endpoints.
    enum Status : int {
        Success = 0,
        InvalidEmail = -21,
        InvalidPassword = -22,
        UserNotLoggedIn = -24,
        UnconfirmedEmail = -25,
        InvalidRequest = -64,
    };

    // Installs the routes on `service`, which must outlive this object, as must `vault` when given.
    explicit FakeAccountService(FakeWebService& service, FakeVault* vault = nullptr, QObject* parent = nullptr);

    // An account that signs in with `password`; the first `unconfirmedSignIns` sign-ins with the
    // right password are answered as for an unconfirmed address.
    void addAccount(const UserId& userId, const QString& email, const QString& name, const QString& password,
        int unconfirmedSignIns = 0);
    // An account that another fake made, which knows only the one login id of `login`: every
    // sign-in answers with it.
    void addAccount(const LoginResponse& login, const QString& password, int unconfirmedSignIns = 0);
    // Sets the account's PIN in the vault (which must be given and hold the account).
    void setPin(const UserId& userId, const QString& pin);

    // Successful sign-ins so far.
    int signIns(const UserId& userId) const;
    // Whether a sign-in of the account was answered with this login id.
    bool issuedLogin(const UserId& userId, const LoginId& loginId) const;

    // One accepted "send-low-battery-email" request.
    struct LowBatteryEmail {
        QString email;
        QString lockId;
        QString keyId;
        int batteryPercent = 0;
    };
    const QList<LowBatteryEmail>& lowBatteryEmails() const { return m_lowBatteryEmails; }

Q_SIGNALS:
    void lowBatteryEmailRecorded(const QString& keyId, int batteryPercent);

private:
    struct Account {
        UserId userId;
        QString email;
        QString name;
        QString password;
        int unconfirmedSignIns = 0;
        int signIns = 0;
        std::optional<LoginId> fixedLogin;
        QSet<LoginId> issuedLogins;
    };
    using Response = FakeWebService::Response;

    Response login(const QJsonObject& body);
    Response getUserId(const QJsonObject& body);
    Response getEmail(const QJsonObject& body);
    Response resendConfirmationEmail(const QJsonObject& body);
    Response sendLowBatteryEmail(const QJsonObject& body);

    Account* byEmail(const QJsonObject& body);
    Account* byUserId(const QJsonObject& body);

    FakeVault* m_vault;
    QHash<UserId, Account> m_accounts;
    QList<LowBatteryEmail> m_lowBatteryEmails;
};

} // namespace quillmar::test
