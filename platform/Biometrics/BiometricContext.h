#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "platform/Biometrics/BiometricError.h"

namespace quillmar::platform {

// Raw values of the kind of biometry a machine offers. Values outside these are possible and mean
// a kind this build does not know.
namespace BiometryType {
inline constexpr int none = 0;
inline constexpr int fingerprint = 1;
inline constexpr int face = 2;
inline constexpr int optic = 4;
} // namespace BiometryType

// One biometric check of the machine's owner, and the questions asked before it. A context serves
// one check; callers build a new one for each check so that nothing of an earlier check carries over.
// Used from the main thread.
class BiometricContext {
public:
    virtual ~BiometricContext() = default;

    // Nothing when the owner's biometrics can be checked now; otherwise why not (no reader, nothing
    // enrolled, locked out).
    virtual std::optional<BiometricError> canEvaluatePolicy() = 0;

    // The raw kind of biometry of the machine (BiometryType); `none` without a reader.
    virtual int biometryType() const = 0;

    // Asks the owner to pass the check. `reason` tells the owner why; `cancelTitle` labels the cancel
    // action, the system's own text when absent. Returns whether the check passed; throws
    // BiometricError when it was cancelled, failed, could not be made or was invalidated. The caller
    // keeps the context alive until the task ends.
    virtual QCoro::Task<bool> evaluatePolicy(QString reason, std::optional<QString> cancelTitle) = 0;

    // Ends a pending check with `appCancel`; a later check of this context fails with `invalidContext`.
    virtual void invalidate() = 0;
};

} // namespace quillmar::platform
