#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class NotificationCenter;
class User;

// Behind the PIN entry: has the web service check a typed PIN through the user's vault session
// manager (the PIN is never compared here), and tells whoever opened the entry how it ended. A PIN
// the service confirmed is also posted on `center` as "twoFactorPinConfirmed" (object: the user).
class ConfirmTwoFactorPinViewModel : public QObject {
    Q_OBJECT

public:
    // `callback` hears true when a PIN was confirmed, false when the entry closed without one.
    ConfirmTwoFactorPinViewModel(std::shared_ptr<User> user, std::function<void(bool)> callback,
        NotificationCenter* center = nullptr, QObject* parent = nullptr);
    ~ConfirmTwoFactorPinViewModel() override;

    const std::shared_ptr<User>& user() const { return m_user; }

    // Asks the user's session manager; throws what the check throws: TwoFactorError `invalidPin` for a
    // wrong PIN.
    QCoro::Task<> confirmPin(QString pin);

    // The entry ended: calls the callback with `confirmed` and forgets it, so it is heard once.
    void finish(bool confirmed);

private:
    std::shared_ptr<User> m_user;
    std::function<void(bool)> m_callback;
    QPointer<NotificationCenter> m_center;
};

} // namespace quillmar
