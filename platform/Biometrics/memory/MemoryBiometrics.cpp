#include "platform/Biometrics/memory/MemoryBiometrics.h"

#include <qcoro/qcorosignal.h>

namespace quillmar::platform {

void MemoryBiometrics::setAvailable(int biometryType)
{
    m_unavailable.reset();
    m_biometryType = biometryType;
}

void MemoryBiometrics::setUnavailable(BiometricErrorCode reason)
{
    m_unavailable = reason;
}

void MemoryBiometrics::answerNextEvaluation(bool passed)
{
    m_outcomes.append({ Outcome::Kind::answer, passed, {} });
}

void MemoryBiometrics::failNextEvaluation(BiometricErrorCode code)
{
    m_outcomes.append({ Outcome::Kind::failure, false, code });
}

void MemoryBiometrics::holdNextEvaluation()
{
    m_outcomes.append({ Outcome::Kind::hold, false, {} });
}

void MemoryBiometrics::completeHeldEvaluations(bool passed)
{
    const auto held = std::exchange(m_held, {});
    for (const auto& context : held) {
        if (context) {
            context->endPending(passed ? 1 : 0);
        }
    }
}

std::shared_ptr<BiometricContext> MemoryBiometrics::makeContext()
{
    ++m_contextsMade;
    return std::make_shared<MemoryBiometricContext>(shared_from_this());
}

MemoryBiometricContext::MemoryBiometricContext(std::shared_ptr<MemoryBiometrics> reader)
    : m_reader(std::move(reader))
{
}

std::optional<BiometricError> MemoryBiometricContext::canEvaluatePolicy()
{
    if (m_reader->m_unavailable) {
        return BiometricError(*m_reader->m_unavailable);
    }
    return std::nullopt;
}

int MemoryBiometricContext::biometryType() const
{
    return m_reader->m_biometryType;
}

QCoro::Task<bool> MemoryBiometricContext::evaluatePolicy(QString reason, std::optional<QString> cancelTitle)
{
    if (m_invalidated) {
        throw BiometricError(BiometricErrorCode::invalidContext);
    }
    if (m_reader->m_unavailable) {
        throw BiometricError(*m_reader->m_unavailable);
    }
    const MemoryBiometrics::Request request { std::move(reason), std::move(cancelTitle) };
    m_reader->m_requests.append(request);
    if (m_reader->onEvaluate) {
        m_reader->onEvaluate(request);
    }
    const MemoryBiometrics::Outcome outcome
        = m_reader->m_outcomes.isEmpty() ? MemoryBiometrics::Outcome {} : m_reader->m_outcomes.takeFirst();
    int result = outcome.passed ? 1 : 0;
    switch (outcome.kind) {
    case MemoryBiometrics::Outcome::Kind::answer:
        break;
    case MemoryBiometrics::Outcome::Kind::failure:
        result = static_cast<int>(outcome.code);
        break;
    case MemoryBiometrics::Outcome::Kind::hold:
        m_pending = true;
        m_reader->m_held.append(this);
        result = co_await qCoro(this, &MemoryBiometricContext::pendingEnded);
        break;
    }
    if (result == 0 || result == 1) {
        co_return result == 1;
    }
    throw BiometricError(static_cast<BiometricErrorCode>(result));
}

void MemoryBiometricContext::invalidate()
{
    m_invalidated = true;
    endPending(static_cast<int>(BiometricErrorCode::appCancel));
}

void MemoryBiometricContext::endPending(int result)
{
    if (!m_pending) {
        return;
    }
    m_pending = false;
    Q_EMIT pendingEnded(result);
}

} // namespace quillmar::platform
