#include "tests/support/demo/FakeAccountService.h"

#include <stdexcept>

#include "core/Crypto/Bytes.h"
#include "tests/support/FakeVault.h"

namespace quillmar::test {

namespace fakeaccounts {

QString normalisedEmail(const QString& email)
{
    return email.trimmed().toCaseFolded();
}

bool samePassword(const QString& a, const QString& b)
{
    return Bytes::constantTimeEquals(a.toUtf8(), b.toUtf8());
}

} // namespace fakeaccounts

FakeAccountService::FakeAccountService(FakeWebService& service, FakeVault* vault, QObject* parent)
    : QObject(parent)
    , m_vault(vault)
{
    const auto install = [&](const QString& endpoint, Response (FakeAccountService::*handler)(const QJsonObject&)) {
        service.on("POST", QStringLiteral("/api/") + endpoint,
            [this, handler](const FakeWebService::Request& request) { return (this->*handler)(request.json()); });
    };
    install(QStringLiteral("login"), &FakeAccountService::login);
    install(QStringLiteral("get-user-id"), &FakeAccountService::getUserId);
    install(QStringLiteral("get-email"), &FakeAccountService::getEmail);
    install(QStringLiteral("resend-conf-email"), &FakeAccountService::resendConfirmationEmail);
    install(QStringLiteral("send-low-battery-email"), &FakeAccountService::sendLowBatteryEmail);
}

void FakeAccountService::addAccount(
    const UserId& userId, const QString& email, const QString& name, const QString& password, int unconfirmedSignIns)
{
    m_accounts.insert(userId, { userId, email, name, password, unconfirmedSignIns, 0, std::nullopt, {} });
}

void FakeAccountService::addAccount(const LoginResponse& login, const QString& password, int unconfirmedSignIns)
{
    m_accounts.insert(
        login.userId, { login.userId, login.email, login.name, password, unconfirmedSignIns, 0, login.loginId, {} });
}

void FakeAccountService::setPin(const UserId& userId, const QString& pin)
{
    if (!m_accounts.contains(userId) || !m_vault) {
        throw std::invalid_argument("setPin: no such account with a vault " + userId.uuidString().toStdString());
    }
    m_vault->setPin(userId, pin);
}

int FakeAccountService::signIns(const UserId& userId) const
{
    return m_accounts.value(userId).signIns;
}

bool FakeAccountService::issuedLogin(const UserId& userId, const LoginId& loginId) const
{
    return m_accounts.value(userId).issuedLogins.contains(loginId);
}

FakeAccountService::Account* FakeAccountService::byEmail(const QJsonObject& body)
{
    const QString wanted = fakeaccounts::normalisedEmail(body.value(QStringLiteral("email")).toString());
    for (Account& account : m_accounts) {
        if (!wanted.isEmpty() && fakeaccounts::normalisedEmail(account.email) == wanted) {
            return &account;
        }
    }
    return nullptr;
}

FakeAccountService::Account* FakeAccountService::byUserId(const QJsonObject& body)
{
    const auto userId = UserId::fromString(body.value(QStringLiteral("userId")).toString());
    if (!userId) {
        return nullptr;
    }
    const auto it = m_accounts.find(*userId);
    return it == m_accounts.end() ? nullptr : &*it;
}

FakeAccountService::Response FakeAccountService::login(const QJsonObject& body)
{
    Account* account = byEmail(body);
    if (!account) {
        return Response::envelope(InvalidEmail);
    }
    if (!fakeaccounts::samePassword(body.value(QStringLiteral("password")).toString(), account->password)) {
        return Response::envelope(InvalidPassword);
    }
    if (account->unconfirmedSignIns > 0) {
        --account->unconfirmedSignIns;
        return Response::envelope(UnconfirmedEmail);
    }
    ++account->signIns;
    const LoginId loginId = account->fixedLogin.value_or(LoginId(LowercaseUUID()));
    account->issuedLogins.insert(loginId);
    if (m_vault && !account->fixedLogin) {
        try {
            m_vault->registerLogin(account->userId, loginId);
        } catch (const std::invalid_argument&) {
            // An account without a vault yet: nothing there to open with this login.
        }
    }
    return Response::envelope(Success,
        { { QStringLiteral("email"), account->email }, { QStringLiteral("name"), account->name },
            { QStringLiteral("loginId"), loginId.uuidString() },
            { QStringLiteral("userId"), account->userId.uuidString() } });
}

FakeAccountService::Response FakeAccountService::getUserId(const QJsonObject& body)
{
    const Account* account = byEmail(body);
    if (!account) {
        return Response::envelope(InvalidEmail);
    }
    return Response::envelope(Success,
        { { QStringLiteral("userId"), account->userId.uuidString() }, { QStringLiteral("name"), account->name } });
}

FakeAccountService::Response FakeAccountService::getEmail(const QJsonObject& body)
{
    const Account* account = byUserId(body);
    if (!account) {
        return Response::envelope(InvalidRequest);
    }
    return Response::envelope(
        Success, { { QStringLiteral("email"), account->email }, { QStringLiteral("name"), account->name } });
}

FakeAccountService::Response FakeAccountService::resendConfirmationEmail(const QJsonObject& body)
{
    return Response::envelope(byEmail(body) ? Success : InvalidEmail);
}

FakeAccountService::Response FakeAccountService::sendLowBatteryEmail(const QJsonObject& body)
{
    if (!byEmail(body)) {
        return Response::envelope(InvalidEmail);
    }
    const QJsonValue percent = body.value(QStringLiteral("batteryPercent"));
    const QString lockId = body.value(QStringLiteral("lockId")).toString();
    const QString keyId = body.value(QStringLiteral("keyId")).toString();
    if (!percent.isDouble() || lockId.isEmpty() || keyId.isEmpty()) {
        return Response::envelope(InvalidRequest);
    }
    m_lowBatteryEmails.append({ body.value(QStringLiteral("email")).toString(), lockId, keyId, percent.toInt() });
    Q_EMIT lowBatteryEmailRecorded(keyId, percent.toInt());
    return Response::envelope(Success);
}

} // namespace quillmar::test
