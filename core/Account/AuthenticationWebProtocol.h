#pragma once

#include <qcoro/qcorotask.h>

#include "core/Account/AuthenticationRecords.h"

namespace quillmar {

// The account operations that need no vault session. Each makes one attempt; the service's codes
// arrive as `LoginError`, the common ones as `APIError`, any other as `UnexpectedAPIResponseError`.
class AuthenticationWebProtocol {
public:
    virtual ~AuthenticationWebProtocol() = default;

    virtual QCoro::Task<LoginResponse> performLogin(QString email, QString password) = 0;
    virtual QCoro::Task<RegisterUserResponse> performRegisterUser(QString email, QString name, QString password) = 0;
    virtual QCoro::Task<> sendLowBatteryEmail(QString email, LockId lockId, SerialNumber keyId, int batteryPercent) = 0;
    virtual QCoro::Task<> resendConfirmationEmail(QString email) = 0;
    virtual QCoro::Task<GetUserIdResponse> getUserId(QString email) = 0;
};

} // namespace quillmar
