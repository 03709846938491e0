#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "platform/Biometrics/BiometricContext.h"

namespace quillmar::platform {

// Fingerprint checks through fprintd (net.reactivated.Fprint on the system bus): the machine's
// default reader, the prints its owner enrolled there. A check claims the reader, verifies against
// any enrolled finger, and always stops and releases the reader again, whatever the outcome. Without
// fprintd or a reader the context reports biometry as unavailable and its kind as none.
//
// fprintd shows nothing on screen: the owner is asked by touching the reader, so the reason and the
// cancel title are not shown by this context.
class FprintdBiometricContext : public QObject, public BiometricContext {
    Q_OBJECT

public:
    explicit FprintdBiometricContext(QDBusConnection bus, QObject* parent = nullptr);
    ~FprintdBiometricContext() override;

    std::optional<BiometricError> canEvaluatePolicy() override;
    int biometryType() const override;
    QCoro::Task<bool> evaluatePolicy(QString reason, std::optional<QString> cancelTitle) override;
    void invalidate() override;

Q_SIGNALS:
    // A pending check ended: 1 matched, otherwise a BiometricErrorCode.
    void checkEnded(int result);

private Q_SLOTS:
    void onVerifyStatus(const QString& result, bool done);

private:
    // The default reader's object path; empty without fprintd or a reader. Asked once per context.
    QString devicePath() const;
    QDBusMessage deviceCall(const QString& method, const QVariantList& arguments = {}) const;
    QCoro::Task<QDBusMessage> callDevice(QString method, QVariantList arguments);
    QCoro::Task<> stopAndRelease();
    void listenForStatus(bool listen);
    void takeVerifyStatus(const QString& result, bool done);
    void endCheck(int result);

    QDBusConnection m_bus;
    mutable std::optional<QString> m_devicePath;
    bool m_invalidated = false;
    bool m_pending = false;
    bool m_claimed = false;
    bool m_verifying = false;
    bool m_listening = false;
};

} // namespace quillmar::platform
