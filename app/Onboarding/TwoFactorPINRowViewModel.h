#pragma once

#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/Foundation/LoadingState.h"

namespace quillmar {

class User;

// Whether an account has a two-factor PIN. A PIN recorded as set on the account is trusted; any other
// record is checked with the web service on every load.
class TwoFactorPINRowViewModel : public QObject {
    Q_OBJECT

public:
    explicit TwoFactorPINRowViewModel(std::shared_ptr<User> user, QObject* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    const LoadingState<bool>& pinState() const { return m_pinState; }

    QCoro::Task<> loadPINState();

Q_SIGNALS:
    void pinStateChanged();

private:
    void setState(LoadingState<bool> state);

    std::shared_ptr<User> m_user;
    LoadingState<bool> m_pinState = LoadingState<bool>::loading();
};

} // namespace quillmar
