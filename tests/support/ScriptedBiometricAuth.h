#pragma once

#include <optional>

#include <QObject>
#include <QStringList>

#include "core/Account/BiometricAuth.h"

namespace quillmar {

// A fingerprint prompt that stays up until the test answers it: `answer(true/false)` as the owner
// would, `fail()` with an error; `invalidate()` ends a pending prompt as the application's cancel
// (`appCancel`). Records every prompt's titles.
class ScriptedBiometricAuth : public QObject, public BiometricAuthProtocol {
    Q_OBJECT

public:
    QCoro::Task<bool> authenticate(QString title, std::optional<QString> cancelTitle = std::nullopt) override;
    void invalidate() override;
    QString biometryTypeLabel() const override { return QStringLiteral("Fingerprint"); }

    void answer(bool passed);
    void fail();
    bool isPending() const { return m_pending; }

    QStringList titles;
    QStringList cancelTitles;
    int invalidations = 0;

Q_SIGNALS:
    void answered();

private:
    bool m_pending = false;
    bool m_passed = false;
    std::optional<int> m_errorCode;
};

} // namespace quillmar
