#pragma once

#include <qcoro/qcorotask.h>

#include "core/Account/PushChallengeRecords.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// The second-factor calls: the account's PIN on the main service (its outcome is the status
// envelope: `TwoFactorError` for a wrong or missing PIN), and the push challenges of the phone keys
// on the gateway (no envelope; a malformed answer fails to decode).
class TwoFactorWebProtocol {
public:
    virtual ~TwoFactorWebProtocol() = default;

    virtual QCoro::Task<> twoFactorCheck(UserId userId, VaultSessionId sessionId, QString pin) = 0;
    // Returns when a PIN is set; `TwoFactorError` `noPinSet` when none is.
    virtual QCoro::Task<> twoFactorEnabled(UserId userId, VaultSessionId sessionId) = 0;
    virtual QCoro::Task<> twoFactorSet(UserId userId, VaultSessionId sessionId, QString password, QString newPIN) = 0;
    virtual QCoro::Task<> otpChallengeRequest(OTPChallengeRequest request) = 0;
    virtual QCoro::Task<OTPChallengeResponse> otpChallengeResponse(OTPChallengeResponseRequest request) = 0;
};

} // namespace quillmar
