#pragma once

#include <memory>

#include <QWidget>

#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class AuthenticateForBrowserExtensionViewModel;
class InputFieldContainer;
class NetworkingClient;
class PasswordField;
class User;
class UserStore;

// The content of the "authUser" window: the vault password of one account, asked for a browser
// extension. Return checks it; the window closes itself once the account is unlocked (by this
// password or any other way), and whenever it goes away it posts "notificationUserWindowDidDismiss"
// with its account, which answers the waiting requests of that account.
class AuthenticateForBrowserExtensionView : public QWidget {
    Q_OBJECT

public:
    AuthenticateForBrowserExtensionView(std::shared_ptr<User> user, std::shared_ptr<UserStore> userStore,
        std::shared_ptr<NetworkingClient> client, NotificationCenter& center, QWidget* parent = nullptr);

    AuthenticateForBrowserExtensionViewModel& viewModel() const { return *m_viewModel; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void submit();
    void render();

    std::shared_ptr<User> m_user;
    NotificationCenter& m_center;
    AuthenticateForBrowserExtensionViewModel* m_viewModel;
    PasswordField* m_field;
    InputFieldContainer* m_container;
    ObservationToken m_unlocked;
    bool m_visible = false;
};

} // namespace quillmar
