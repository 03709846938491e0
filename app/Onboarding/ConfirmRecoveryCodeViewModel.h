#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class RecoveryServiceProtocol;
class User;

// The "Enter Recovery Code" screen's model over one recovery strategy.
class ConfirmRecoveryCodeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QString recoveryCodeString READ recoveryCodeString WRITE setRecoveryCodeString NOTIFY recoveryCodeStringChanged)
    Q_PROPERTY(bool invalidCode READ invalidCode NOTIFY invalidCodeChanged)

public:
    // What a confirmation ends in.
    struct Outcome {
        enum class Kind { signedIn, startOver, failed };
        Kind kind = Kind::failed;
        std::shared_ptr<User> user;
    };

    explicit ConfirmRecoveryCodeViewModel(
        std::shared_ptr<RecoveryServiceProtocol> recoveryService, QObject* parent = nullptr);
    ~ConfirmRecoveryCodeViewModel() override;

    QString prompt() const;
    const QString& recoveryCodeString() const { return m_recoveryCodeString; }
    void setRecoveryCodeString(const QString& code);
    bool invalidCode() const { return m_invalidCode; }
    bool isBusy() const { return m_busy; }

    // Never throws. An unreadable code sends nothing. While a confirmation runs a second one is
    // refused as `failed` without touching the state.
    QCoro::Task<Outcome> confirm();

Q_SIGNALS:
    void recoveryCodeStringChanged();
    void invalidCodeChanged();
    void busyChanged();

private:
    void setInvalidCode(bool invalid);
    void setBusy(bool busy);

    std::shared_ptr<RecoveryServiceProtocol> m_recoveryService;
    QString m_recoveryCodeString;
    bool m_invalidCode = false;
    bool m_busy = false;
};

} // namespace quillmar
