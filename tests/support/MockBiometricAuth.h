#pragma once

#include "core/Account/BiometricAuth.h"

namespace quillmar {

// Biometric authentication that passes every check at once, without any prompt.
class MockBiometricAuth : public BiometricAuthProtocol {
public:
    explicit MockBiometricAuth(QString biometryTypeLabel)
        : m_biometryTypeLabel(std::move(biometryTypeLabel))
    {
    }

    QCoro::Task<bool> authenticate(QString, std::optional<QString>) override { co_return true; }
    void invalidate() override { }
    QString biometryTypeLabel() const override { return m_biometryTypeLabel; }

private:
    QString m_biometryTypeLabel;
};

} // namespace quillmar
