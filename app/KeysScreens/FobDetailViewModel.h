#pragma once

#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quillmar {

class Fob;
class NetworkingClient;
class User;
class UserStore;

// The fob rows' one operation: the account's low-battery e-mail, which the web service keeps for this
// account on this computer (so every fob of the account shows the same switch).
class FobDetailViewModel : public QObject {
    Q_OBJECT

public:
    FobDetailViewModel(std::shared_ptr<User> user, std::shared_ptr<Fob> fob,
        std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore,
        QObject* parent = nullptr);

    const std::shared_ptr<Fob>& fob() const { return m_fob; }

    // Asks for the opposite of the account's `appCanSendEmails`; on success flips it and saves the
    // users. Answers false either way, so a guarded switch never flips on its own; a failure is
    // thrown and changes nothing.
    QCoro::Task<bool> toggleLowBatteryEmail();

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<Fob> m_fob;
    std::shared_ptr<NetworkingClient> m_networkClient;
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
