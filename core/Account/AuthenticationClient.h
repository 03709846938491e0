#pragma once

#include <memory>

#include "core/Account/AuthenticationWebProtocol.h"

namespace quillmar {

class NetworkingClient;

// The account operations that need no vault session, each one request through the shared
// networking client. The service container holds it under "authenticationClient".
class AuthenticationClient : public AuthenticationWebProtocol {
public:
    explicit AuthenticationClient(std::shared_ptr<NetworkingClient> client);
    ~AuthenticationClient() override;

    QCoro::Task<LoginResponse> performLogin(QString email, QString password) override;
    QCoro::Task<RegisterUserResponse> performRegisterUser(QString email, QString name, QString password) override;
    QCoro::Task<> sendLowBatteryEmail(QString email, LockId lockId, SerialNumber keyId, int batteryPercent) override;
    QCoro::Task<> resendConfirmationEmail(QString email) override;
    QCoro::Task<GetUserIdResponse> getUserId(QString email) override;

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
