#include "tests/support/ScriptedBiometricAuth.h"

#include <qcoro/qcorosignal.h>

#include "platform/Biometrics/BiometricError.h"

namespace quillmar {

QCoro::Task<bool> ScriptedBiometricAuth::authenticate(QString title, std::optional<QString> cancelTitle)
{
    titles.append(title);
    cancelTitles.append(cancelTitle.value_or(QString()));
    m_pending = true;
    m_errorCode.reset();
    auto answer = qCoro(this, &ScriptedBiometricAuth::answered);
    co_await answer;
    m_pending = false;
    if (m_errorCode) {
        throw platform::BiometricError(static_cast<platform::BiometricErrorCode>(*m_errorCode));
    }
    co_return m_passed;
}

void ScriptedBiometricAuth::invalidate()
{
    ++invalidations;
    if (m_pending) {
        m_errorCode = int(platform::BiometricErrorCode::appCancel);
        Q_EMIT answered();
    }
}

void ScriptedBiometricAuth::answer(bool passed)
{
    m_passed = passed;
    Q_EMIT answered();
}

void ScriptedBiometricAuth::fail()
{
    m_errorCode = int(platform::BiometricErrorCode::authenticationFailed);
    Q_EMIT answered();
}

} // namespace quillmar
