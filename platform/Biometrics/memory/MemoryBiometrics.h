#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>

#include "platform/Biometrics/BiometricContext.h"

namespace quillmar::platform {

class MemoryBiometricContext;

// A scripted biometric reader for tests: every context made from it asks the same reader. Without
// scripting it is a machine without a reader (unavailable, kind `none`). An evaluation takes the
// next scripted outcome; when none is scripted it passes.
class MemoryBiometrics : public std::enable_shared_from_this<MemoryBiometrics> {
public:
    // What the owner was asked, as a dialog would have shown it.
    struct Request {
        QString reason;
        std::optional<QString> cancelTitle;
    };

    // Scripting: a machine with a reader of kind `biometryType` whose check can be made.
    void setAvailable(int biometryType = BiometryType::fingerprint);
    // Scripting: the check cannot be made for `reason`; the kind stays as it is.
    void setUnavailable(BiometricErrorCode reason = BiometricErrorCode::biometryNotAvailable);
    void setBiometryType(int raw) { m_biometryType = raw; }

    // Scripting the next evaluation: it answers `passed`, fails with `code`, or stays pending until
    // its context is invalidated or `completeHeldEvaluations` is called.
    void answerNextEvaluation(bool passed);
    void failNextEvaluation(BiometricErrorCode code);
    void holdNextEvaluation();
    // Ends every pending evaluation with `passed`.
    void completeHeldEvaluations(bool passed);

    // Called with each request as it is made, before its outcome.
    std::function<void(const Request&)> onEvaluate;
    const QList<Request>& requests() const { return m_requests; }
    int contextsMade() const { return m_contextsMade; }

    // A new context on this reader.
    std::shared_ptr<BiometricContext> makeContext();

private:
    friend class MemoryBiometricContext;

    struct Outcome {
        enum class Kind { answer, failure, hold } kind = Kind::answer;
        bool passed = true;
        BiometricErrorCode code = BiometricErrorCode::authenticationFailed;
    };

    std::optional<BiometricErrorCode> m_unavailable = BiometricErrorCode::biometryNotAvailable;
    int m_biometryType = BiometryType::none;
    QList<Outcome> m_outcomes;
    QList<Request> m_requests;
    QList<QPointer<MemoryBiometricContext>> m_held;
    int m_contextsMade = 0;
};

// A context on a MemoryBiometrics reader.
class MemoryBiometricContext : public QObject, public BiometricContext {
    Q_OBJECT

public:
    explicit MemoryBiometricContext(std::shared_ptr<MemoryBiometrics> reader);

    std::optional<BiometricError> canEvaluatePolicy() override;
    int biometryType() const override;
    QCoro::Task<bool> evaluatePolicy(QString reason, std::optional<QString> cancelTitle) override;
    void invalidate() override;

    // Ends this context's pending evaluation: 1 passed, 0 not passed, otherwise a BiometricErrorCode.
    void endPending(int result);

Q_SIGNALS:
    void pendingEnded(int result);

private:
    std::shared_ptr<MemoryBiometrics> m_reader;
    bool m_invalidated = false;
    bool m_pending = false;
};

} // namespace quillmar::platform
