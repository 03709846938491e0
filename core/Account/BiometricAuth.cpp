#include "core/Account/BiometricAuth.h"

#include "base/QMLogger.h"

namespace quillmar {

BiometricAuth::BiometricAuth(ContextFactory makeContext)
    : m_makeContext(std::move(makeContext))
    , m_context(m_makeContext())
{
}

std::optional<platform::BiometricError> BiometricAuth::canEvaluateDeviceOwnerWithBiometrics()
{
    m_context = m_makeContext();
    return m_context->canEvaluatePolicy();
}

void BiometricAuth::invalidate()
{
    m_context->invalidate();
}

QCoro::Task<bool> BiometricAuth::authenticate(QString title, std::optional<QString> cancelTitle)
{
    m_context = m_makeContext();
    // The frame keeps the context alive while the owner answers, even if a later check replaces it
    // or this object goes away.
    const std::shared_ptr<platform::BiometricContext> context = m_context;
    // Built as a named value: g++ 12 destroys temporaries made inside a co_await expression twice.
    auto evaluating = context->evaluatePolicy(std::move(title), std::move(cancelTitle));
    co_return co_await std::move(evaluating);
}

QCoro::Task<bool> BiometricAuth::toggleBiometrics(bool enable)
{
    const QString reason
        = (enable ? QStringLiteral("Enable") : QStringLiteral("Disable")) + u' ' + biometryTypeLabel() + u'.';
    bool failed = false;
    bool passed = false;
    try {
        auto checking = authenticate(reason, std::nullopt);
        passed = co_await std::move(checking);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        QMLogger::generic().error(u"Failed to authenticate. Can't toggled biometrics setting.");
        co_return false;
    }
    co_return passed;
}

QString BiometricAuth::biometryTypeLabel() const
{
    return labelOfBiometryType(m_context->biometryType());
}

std::optional<QString> BiometricAuth::biometryTypeIcon() const
{
    return iconOfBiometryType(m_context->biometryType());
}

QString BiometricAuth::labelOfBiometryType(int rawType)
{
    switch (rawType) {
    case platform::BiometryType::none:
        return QStringLiteral("None");
    case platform::BiometryType::fingerprint:
        return QStringLiteral("Touch ID");
    case platform::BiometryType::face:
        return QStringLiteral("Face ID");
    case platform::BiometryType::optic:
        return QStringLiteral("Optic ID");
    default:
        return QStringLiteral("Unknonw");
    }
}

std::optional<QString> BiometricAuth::iconOfBiometryType(int rawType)
{
    switch (rawType) {
    case platform::BiometryType::fingerprint:
        return QStringLiteral("touchid");
    case platform::BiometryType::face:
        return QStringLiteral("faceid");
    case platform::BiometryType::optic:
        return QStringLiteral("opticid");
    default:
        return std::nullopt;
    }
}

} // namespace quillmar
