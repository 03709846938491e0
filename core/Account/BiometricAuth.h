#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "platform/Biometrics/BiometricContext.h"

namespace quillmar {

// What callers need of the owner's biometric check.
class BiometricAuthProtocol {
public:
    virtual ~BiometricAuthProtocol() = default;

    // Asks the owner to pass the check; `title` is the reason shown, `cancelTitle` the cancel button's
    // text (the system's own when absent). Throws the platform's BiometricError when the check is
    // cancelled, fails or cannot be made.
    virtual QCoro::Task<bool> authenticate(QString title, std::optional<QString> cancelTitle = std::nullopt) = 0;
    // Ends a check that is still waiting for the owner.
    virtual void invalidate() = 0;
    // The display name of the machine's kind of biometry.
    virtual QString biometryTypeLabel() const = 0;
};

// The product's only door to the machine's biometric check. Holds no account state and stores
// nothing: what a passed or failed check means is the caller's to decide. Each availability question
// and each check runs on a brand-new context, so nothing of an earlier check carries over; one object
// serves one check at a time, from the main thread.
class BiometricAuth : public BiometricAuthProtocol {
public:
    using ContextFactory = std::function<std::shared_ptr<platform::BiometricContext>()>;

    // `makeContext` gives a brand-new context at every call.
    explicit BiometricAuth(ContextFactory makeContext);

    // Nothing when the owner's biometrics can be checked; otherwise the platform's reason why not.
    std::optional<platform::BiometricError> canEvaluateDeviceOwnerWithBiometrics();

    void invalidate() override;
    QCoro::Task<bool> authenticate(QString title, std::optional<QString> cancelTitle = std::nullopt) override;

    // Asks for the check before biometric unlock is switched on (`enable`) or off. Never fails: a
    // failed check is logged and answers false. Changes no setting.
    QCoro::Task<bool> toggleBiometrics(bool enable);

    QString biometryTypeLabel() const override;
    // The name of the symbol image of the machine's kind of biometry, when it has one.
    std::optional<QString> biometryTypeIcon() const;

    // The label and icon of a raw kind of biometry; unknown kinds have a label but no icon.
    static QString labelOfBiometryType(int rawType);
    static std::optional<QString> iconOfBiometryType(int rawType);

private:
    ContextFactory m_makeContext;
    std::shared_ptr<platform::BiometricContext> m_context;
};

} // namespace quillmar
