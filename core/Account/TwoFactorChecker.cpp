#include "core/Account/TwoFactorChecker.h"

#include <QPointer>

#include "base/QMLogger.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/TwoFactorProtectedItem.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

QCoro::Task<> twoFactorBiometricCheck(QPointer<TwoFactorChecker> checker,
    std::shared_ptr<BiometricAuthProtocol> biometric, QString title, std::function<void()> passed,
    std::function<void()> fallBack)
{
    bool ok = false;
    try {
        auto checking = biometric->authenticate(title, QStringLiteral("Use Quillmar PIN"));
        ok = co_await std::move(checking);
    } catch (...) {
        // A failed or cancelled check is no error for anyone: the PIN entry takes over.
        ok = false;
    }
    if (!checker) {
        co_return;
    }
    if (ok) {
        passed();
    } else {
        fallBack();
    }
}

} // namespace

TwoFactorChecker::TwoFactorChecker(std::shared_ptr<User> user, std::shared_ptr<platform::SettingsStore> settings,
    BiometricFactory makeBiometric, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_settings(std::move(settings))
    , m_makeBiometric(std::move(makeBiometric))
{
}

TwoFactorChecker::~TwoFactorChecker() = default;

void TwoFactorChecker::setCheckingTwoFactor(bool checking)
{
    if (m_checkingTwoFactor == checking) {
        return;
    }
    m_checkingTwoFactor = checking;
    Q_EMIT checkingTwoFactorChanged(checking);
}

void TwoFactorChecker::checkTwoFactorPin(const TwoFactorProtectedItem& item, std::function<void()> callback)
{
    if (!item.is2FAEnabled()) {
        callback();
        return;
    }
    if (!m_settings->value(SettingsKeys::useBiometric)) {
        requestPin(std::move(callback));
        return;
    }
    const QPointer<TwoFactorChecker> self(this);
    auto fallBack = [self, callback] {
        if (self) {
            self->requestPin(callback);
        }
    };
    // The check runs as a task of its own after this call has returned, as the screens expect.
    QString title = QStringLiteral("Access the password for ") + item.title();
    QMetaObject::invokeMethod(
        this,
        [self, biometric = m_makeBiometric(), title = std::move(title), callback, fallBack = std::move(fallBack)] {
            runDetached(twoFactorBiometricCheck(self, biometric, title, callback, fallBack), QMLogger::generic(),
                QStringLiteral("Two-factor biometric check"));
        },
        Qt::QueuedConnection);
}

void TwoFactorChecker::twoFactorConfirmed()
{
    if (const std::function<void()> callback = std::exchange(m_twoFactorCallback, nullptr)) {
        callback();
    }
}

void TwoFactorChecker::requestPin(std::function<void()> callback)
{
    m_twoFactorCallback = std::move(callback);
    setCheckingTwoFactor(true);
}

} // namespace quillmar
